#pragma once

#include <QJsonValue>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "shell/responder.h"
#include "shell/window.h"

namespace murvela::os::x11 {
class OcclusionWatch;
}

class QWebChannel;
class QWebEngineProfile;

namespace murvela::shell {

class ShellWindow;

// What a window needs from the application that owns it. Main thread.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void window_event(Window& window, WindowEvent& event) = 0;
  // A call from the window's page, already known to come from its top frame over the bridge.
  virtual void page_call(ShellWindow& window, const QUrl& page_url, std::string command, Json args,
                         Responder responder) = 0;
  // The window's page started a new document: its event listeners are gone.
  virtual void page_reset(ShellWindow& window) = 0;
  virtual void window_destroyed(ShellWindow& window) = 0;
};

// The object the relay reaches over the web channel, one per page. Answers and events go out as signals the
// relay turns into DOM events for the page.
class PageBridge : public QObject {
  Q_OBJECT
 public:
  explicit PageBridge(ShellWindow& window);

  // From the relay: one call of the page. args is the JSON text of the argument record; the id comes back
  // with the answer.
  Q_INVOKABLE void invoke(const QString& id, const QString& command, const QString& args);
  // From the relay: a new document started in the top frame.
  Q_INVOKABLE void documentStarted();

  void deliver_event(const QString& event, const QString& payload_json);

 signals:
  void answered(const QString& id, bool ok, const QString& json);
  void eventDelivered(const QString& event, const QString& payload);

 private:
  ShellWindow& window_;
};

class ShellPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // home: the window's own page, whose origin the top frame keeps.
  ShellPage(QWebEngineProfile* profile, const QUrl& home, QObject* parent);

 protected:
  // The top frame stays on the origin of the window's own page; nothing else is loaded there, and nothing
  // is opened outside from here either.
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  // A file input's chooser opens in the user's home (or where the last choice was), showing the types it
  // takes.
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override;
  // The page's console stays in the page: what it prints may hold a token. The page sends its log lines
  // through the log plugin, which keeps them out of the way of secrets.
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {
  }

 private:
  QUrl home_;
};

class ShellWindow : public QWebEngineView, public Window {
  Q_OBJECT
 public:
  // page_url: where the page is loaded from; page_scripts: extra scripts for the relay's world.
  ShellWindow(WindowHost& host, WindowRecord record, QWebEngineProfile* profile, const QUrl& page_url,
              const std::vector<std::string>& page_scripts);
  ~ShellWindow() override;

  const std::string& label() const override { return record_.label; }
  const WindowRecord& record() const override { return record_; }
  Result<void> show() override;
  Result<void> hide() override;
  Result<void> unminimize() override;
  Result<void> set_focus() override;
  Result<void> bring_to_front() override;
  Result<void> close() override;
  bool is_visible() const override { return isVisible(); }
  Result<std::uint64_t> native_handle() const override;
  QWidget* widget() override { return this; }
  QWebEngineView* web_view() override { return this; }

  WindowHost& host() { return host_; }
  // Where the window's page comes from: its origin is the only one its top frame shows.
  const QUrl& page_url() const { return page_url_; }
  PageBridge& bridge() { return *bridge_; }
  void load_page();
  // Loads the page unless it was loaded already.
  void load_page_once();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void apply_record();
  void set_skip_taskbar_state();
  // A page out of sight (minimised, fully covered) stops drawing and its clocks rest.
  void follow_sight();

  WindowHost& host_;
  WindowRecord record_;
  QUrl page_url_;
  ShellPage* page_;
  QWebChannel* channel_;
  PageBridge* bridge_;
  std::unique_ptr<os::x11::OcclusionWatch> occlusion_;
  bool covered_ = false;
  bool page_requested_ = false;
};

}  // namespace murvela::shell
