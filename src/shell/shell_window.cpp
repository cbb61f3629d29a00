#include "shell/shell_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include "base/log.h"
#include "os/x11/occlusion_watch.h"
#include "os/x11/taskbar_state.h"
#include "shell/app_scheme.h"
#include "shell/args.h"
#include "shell/file_chooser.h"
#include "shell/page_relay.h"
#include "shell/software_graphics.h"

namespace murvela::shell {

// ---- the bridge ----

PageBridge::PageBridge(ShellWindow& window) : QObject(&window), window_(window) {}

void PageBridge::invoke(const QString& id, const QString& command, const QString& args) {
  QPointer<PageBridge> self(this);
  Responder responder([self, id](bool ok, Json value) {
    std::string text;
    try {
      text = value.dump();
    } catch (const std::exception&) {  // a text that is not UTF-8
      ok = false;
      text = Json("the answer could not be written as JSON").dump();
    }
    QMetaObject::invokeMethod(
        qApp,
        [self, id, ok, text = QString::fromStdString(text)] {
          if (self) emit self->answered(id, ok, text);
        },
        Qt::QueuedConnection);
  });
  auto parsed = read_page_args(command.toStdString(), args.toStdString());
  if (!parsed) {
    responder.reject(parsed.error());
    return;
  }
  // The page's address is checked on every call: the top frame may have been taken elsewhere.
  window_.host().page_call(window_, window_.page()->url(), command.toStdString(), std::move(*parsed),
                           std::move(responder));
}

void PageBridge::documentStarted() { window_.host().page_reset(window_); }

void PageBridge::deliver_event(const QString& event, const QString& payload_json) {
  emit eventDelivered(event, payload_json);
}

// ---- the page ----

ShellPage::ShellPage(QWebEngineProfile* profile, const QUrl& home, QObject* parent)
    : QWebEnginePage(profile, parent), home_(home) {
  // The app's own pages copy invites, ids and messages. Writing is all they get: reading stays closed
  // (JavascriptCanPaste off), so no frame of the page can read what the user copied elsewhere; frames of
  // other origins reach the clipboard API only where the page delegates it to them.
  settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings()->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
  connect(
      this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        const bool media = feature == MediaAudioCapture || feature == MediaVideoCapture ||
                           feature == MediaAudioVideoCapture || feature == DesktopVideoCapture ||
                           feature == DesktopAudioVideoCapture || feature == Notifications;
        setFeaturePermission(origin, feature,
                             media && is_app_url(origin) ? PermissionGrantedByUser : PermissionDeniedByUser);
      });
}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  // The app's other scheme form is another origin: not secure (no microphone), another local storage. And
  // the engine reports a script's navigation (`location.href = …`, a script's click) as a link click, so a
  // person's click cannot be told from it here: links leave only through the page's own confirmed call of
  // the opener.
  return !is_main_frame || (is_app_url(url) && same_origin(url, home_));
}

QStringList ShellPage::chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                                   const QStringList& accepted_types) {
  if (mode != FileSelectOpen && mode != FileSelectOpenMultiple)
    return QWebEnginePage::chooseFiles(mode, old_files, accepted_types);
  const auto to_std = [](const QStringList& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item.toStdString());
    return out;
  };
  const QString folder =
      QString::fromStdString(file_chooser_folder(to_std(old_files), QDir::homePath().toStdString()));
  QString filter;
  if (const auto patterns = file_chooser_patterns(to_std(accepted_types)); !patterns.empty()) {
    QStringList globs;
    for (const auto& pattern : patterns) globs << QString::fromStdString(pattern);
    filter = QStringLiteral("Arquivos aceitos (%1)").arg(globs.join(' '));
  }
  auto* parent = qobject_cast<QWidget*>(this->parent());
  if (mode == FileSelectOpenMultiple) return QFileDialog::getOpenFileNames(parent, QString(), folder, filter);
  const QString file = QFileDialog::getOpenFileName(parent, QString(), folder, filter);
  return file.isEmpty() ? QStringList() : QStringList{file};
}

// ---- the window ----

ShellWindow::ShellWindow(WindowHost& host, WindowRecord record, QWebEngineProfile* profile,
                         const QUrl& page_url, const std::vector<std::string>& page_scripts)
    : host_(host),
      record_(std::move(record)),
      page_url_(page_url),
      page_(new ShellPage(profile, page_url, this)),
      channel_(new QWebChannel(this)),
      bridge_(new PageBridge(*this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The engine's own menu (Back, Reload, Save page, View page source) is a browser's, not the program's: a
  // reload would start the whole program over. The page's own menus are drawn by the page and stay.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setPage(page_);

  QWebEngineScript relay;
  relay.setName(QStringLiteral("murvela-relay"));
  relay.setSourceCode(page_relay_script(record_.label, draws_without_gpu(), page_scripts));
  relay.setInjectionPoint(QWebEngineScript::DocumentCreation);
  relay.setWorldId(QWebEngineScript::ApplicationWorld);
  relay.setRunsOnSubFrames(false);
  page_->scripts().insert(relay);

  QWebEngineScript fetch_shim;
  fetch_shim.setName(QStringLiteral("murvela-app-scheme-fetch"));
  fetch_shim.setSourceCode(app_scheme_fetch_script());
  fetch_shim.setInjectionPoint(QWebEngineScript::DocumentCreation);
  fetch_shim.setWorldId(QWebEngineScript::MainWorld);
  fetch_shim.setRunsOnSubFrames(true);
  page_->scripts().insert(fetch_shim);

  // A renderer that dies leaves an empty window; the page starts again in a new one.
  connect(page_, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            if (status == QWebEnginePage::NormalTerminationStatus) return;
            log::error("murvela_lib::shell", "the page of window \"" + record_.label +
                                                 "\" lost its renderer (exit code " + std::to_string(code) +
                                                 "); loading it again");
            QTimer::singleShot(500, this, [this] { load_page(); });
          });

  channel_->registerObject(QStringLiteral("murvelaBridge"), bridge_);
  page_->setWebChannel(channel_, QWebEngineScript::ApplicationWorld);

  apply_record();
}

ShellWindow::~ShellWindow() {
  WindowEvent event{WindowEvent::Kind::destroyed};
  host_.window_event(*this, event);
  host_.window_destroyed(*this);
}

void ShellWindow::apply_record() {
  const auto& r = record_;
  setWindowTitle(QString::fromStdString(r.title));
  Qt::WindowFlags flags = Qt::Window;
  if (!r.decorations) flags |= Qt::FramelessWindowHint;
  if (r.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (r.always_on_bottom) flags |= Qt::WindowStaysOnBottomHint;
  if (!r.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  setWindowFlags(flags);
  if (!r.focus) setAttribute(Qt::WA_ShowWithoutActivating);

  QColor background(Qt::white);
  if (r.background_color)
    background = QColor(r.background_color->red, r.background_color->green, r.background_color->blue,
                        r.background_color->alpha);
  if (r.transparent) {
    setAttribute(Qt::WA_TranslucentBackground);
    background = Qt::transparent;
  }
  page_->setBackgroundColor(background);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, background);
  setPalette(palette);
  setAutoFillBackground(!r.transparent);

  const QSize size(static_cast<int>(r.width), static_cast<int>(r.height));
  if (r.resizable) {
    resize(size);
    if (r.min_width || r.min_height)
      setMinimumSize(static_cast<int>(r.min_width.value_or(0)), static_cast<int>(r.min_height.value_or(0)));
    if (r.max_width || r.max_height)
      setMaximumSize(static_cast<int>(r.max_width.value_or(QWIDGETSIZE_MAX)),
                     static_cast<int>(r.max_height.value_or(QWIDGETSIZE_MAX)));
  } else {
    setFixedSize(size);
  }
  if (r.x && r.y) {
    move(static_cast<int>(*r.x), static_cast<int>(*r.y));
  } else if (r.center) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
  }
  // The page's own scale keys are its business; no zoom of the web view's own (the engine binds none in Qt).
  page_->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, r.focus);
}

void ShellWindow::load_page() {
  page_requested_ = true;
  page_->load(page_url_);
}

void ShellWindow::load_page_once() {
  if (!page_requested_) load_page();
}

void ShellWindow::set_skip_taskbar_state() {
  if (record_.skip_taskbar) os::x11::set_skip_taskbar_state(static_cast<std::uint64_t>(winId()));
}

Result<void> ShellWindow::show() {
  load_page_once();
  if (!isVisible()) set_skip_taskbar_state();
  if (record_.fullscreen)
    showFullScreen();
  else if (record_.maximized)
    showMaximized();
  else
    QWebEngineView::show();
  return {};
}

Result<void> ShellWindow::hide() {
  QWebEngineView::hide();
  return {};
}

Result<void> ShellWindow::unminimize() {
  setWindowState(windowState() & ~Qt::WindowMinimized);
  return {};
}

Result<void> ShellWindow::set_focus() {
  raise();
  activateWindow();
  if (QWindow* handle = windowHandle()) handle->requestActivate();
  setFocus(Qt::OtherFocusReason);
  return {};
}

Result<void> ShellWindow::bring_to_front() {
  raise();
  return {};
}

Result<void> ShellWindow::close() {
  QWebEngineView::close();
  return {};
}

Result<std::uint64_t> ShellWindow::native_handle() const {
  const WId id = const_cast<ShellWindow*>(this)->winId();
  if (id == 0) return make_error("the window has no native handle");
  return static_cast<std::uint64_t>(id);
}

void ShellWindow::closeEvent(QCloseEvent* event) {
  WindowEvent window_event{WindowEvent::Kind::close_requested};
  host_.window_event(*this, window_event);
  if (window_event.prevent_close)
    event->ignore();
  else
    event->accept();
}

void ShellWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange) {
    WindowEvent window_event{isActiveWindow() ? WindowEvent::Kind::focused : WindowEvent::Kind::unfocused};
    host_.window_event(*this, window_event);
  }
  // A minimised window stays "visible" to Qt; tell the page.
  if (event->type() == QEvent::WindowStateChange) follow_sight();
  QWebEngineView::changeEvent(event);
}

void ShellWindow::showEvent(QShowEvent* event) {
  QWebEngineView::showEvent(event);
  if (!occlusion_)
    occlusion_ =
        std::make_unique<os::x11::OcclusionWatch>(static_cast<std::uint64_t>(winId()), [this](bool covered) {
          covered_ = covered;
          follow_sight();
        });
}

void ShellWindow::follow_sight() {
  const bool seen = isVisible() && !isMinimized() && !covered_;
  const bool was_seen = page_->isVisible();
  page_->setVisible(seen);
  // The engine takes the focus from a page it hides; an active window hands it back when the page shows
  // again.
  if (seen && !was_seen && isActiveWindow()) {
    clearFocus();
    setFocus(Qt::OtherFocusReason);
  }
}

void ShellWindow::moveEvent(QMoveEvent* event) {
  WindowEvent window_event{WindowEvent::Kind::moved};
  host_.window_event(*this, window_event);
  QWebEngineView::moveEvent(event);
}

void ShellWindow::resizeEvent(QResizeEvent* event) {
  WindowEvent window_event{WindowEvent::Kind::resized};
  host_.window_event(*this, window_event);
  QWebEngineView::resizeEvent(event);
}

}  // namespace murvela::shell
