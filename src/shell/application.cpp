/*
 * Builds and runs the web-view application. The builder gathers state, plugins and handlers, and
 * build() moves them into one object that starts Qt in its constructor and then sets up the
 * plugins. run() makes the web profile and the main window, calls the setup hook and enters the
 * event loop. Calls from pages arrive in page_call() and go to a plugin function or the invoke
 * handler; events leave through send_event(), which switches to the main thread before it touches
 * a window. The main queue is closed before the worker threads are joined, so no worker is left
 * waiting for a turn.
 */
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <csignal>
#include <cstdlib>
#include <map>
#include <thread>

#include "base/log.h"
#include "capability.h"
#include "os/own_folder.h"
#include "shell/app_builder.h"
#include "shell/app_scheme.h"
#include "shell/core_plugins.h"
#include "shell/event_hub.h"
#include "shell/main_queue.h"
#include "shell/paths.h"
#include "shell/qt_translations.h"
#include "shell/runtime.h"
#include "shell/shell_window.h"
#include "shell/software_graphics.h"

namespace murvela::shell {

// Used both for a missing plugin function and for a command the invoke handler turns down, so a
// page sees one wording.
std::string command_not_found_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

namespace {

// Chromium reads its switches from this variable; the configuration's browser arguments are added to it.
void hand_browser_args_to_engine(const std::string& args) {
  // Switches already in the environment are kept and come first: "--a" there and "--b" in the
  // configuration give "--a --b".
  std::string flags;
  if (const char* existing = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS")) flags = existing;
  if (!flags.empty()) flags += ' ';
  flags += args;
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
}

// A termination request (the session ending, a service manager) ends the loop like a quit, so the web view
// writes its storage out instead of losing the last seconds of it.
int terminate_pipe[2] = {-1, -1};

// The signal handler only writes a byte to a pipe, and the notifier turns that byte into a quit on
// the event loop's thread, where Qt may be called. If the pipe cannot be made, the signals keep
// the action they had.
void quit_on_terminate_signals(QObject* owner) {
  // O_NONBLOCK serves both ends: the read loop below stops at an empty pipe, and the handler
  // cannot hang on a full one.
  if (pipe2(terminate_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(terminate_pipe[0], QSocketNotifier::Read, owner);
  QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
    char byte;
    // Several signals may have left several bytes; reading them all keeps the notifier from firing
    // again for the same request.
    while (read(terminate_pipe[0], &byte, 1) > 0) {
    }
    QApplication::exit(0);
  });
  struct sigaction action {};
  // Only a lambda without captures converts to a plain signal handler, so the pipe has to be
  // reachable as a global.
  action.sa_handler = [](int) {
    const char byte = 1;
    [[maybe_unused]] auto written = write(terminate_pipe[1], &byte, 1);
  };
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// Windows are held through QPointer because they delete themselves on close; the profile is a raw
// pointer that the destructor deletes once the windows are gone.
class ShellApp final : public Application, public AppHandle, public WindowHost {
 public:
  // The worker count is the number of hardware threads held between 2 and 8: 4 stays 4, 16 becomes
  // 8, and an unknown count, reported as 0, becomes 2.
  ShellApp(int& argc, char** argv, config::AppContext context,
           std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states, std::vector<Plugin> plugins,
           WindowEventHandler window_event, SetupHook setup, InvokeHandler invoke)
      : context_(std::move(context)),
        states_(states.begin(), states.end()),
        plugins_(std::move(plugins)),
        window_event_(std::move(window_event)),
        setup_(std::move(setup)),
        invoke_(std::move(invoke)),
        runtime_(std::max(2u, std::min(8u, std::thread::hardware_concurrency()))) {
    // These steps stay ahead of the QApplication: Qt accepts custom schemes only before it exists,
    // and the engine's switches must be in the environment before the engine starts.
    register_app_schemes();
    hand_browser_args_to_engine(context_.browser_args);
    use_software_graphics_without_gpu();
    // The engine prints its whole start-up configuration at info level on every start.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    qt_ = std::make_unique<QApplication>(argc, argv);
    forget_opengl_setting();
    qt_translated_ = install_qt_translations(qt_.get());
    // A queued call runs in a later turn of the event loop, even when the poster is already on the
    // main thread.
    main_queue_ = std::make_unique<MainQueue>([app = qt_.get()](std::function<void()> run) {
      QMetaObject::invokeMethod(app, std::move(run), Qt::QueuedConnection);
    });
    QApplication::setApplicationName(QString::fromStdString(context_.identity.product_name));
    QApplication::setApplicationVersion(QString::fromStdString(context_.identity.version));
    QGuiApplication::setDesktopFileName(QString::fromStdString(context_.identity.executable_name));
    // Closing windows never ends the program; only an explicit exit does.
    QApplication::setQuitOnLastWindowClosed(false);
    const auto& icon = context_.default_icon;
    // QImage only wraps the context's pixels; the copy() below gives the icon its own.
    QImage image(icon.rgba.data(), static_cast<int>(icon.width), static_cast<int>(icon.height),
                 QImage::Format_RGBA8888);
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
    // The key is the command text as a page sends it: function "f" of plugin "p" is stored as
    // "plugin:p|f". A later entry with the same key replaces the earlier one.
    for (const auto& plugin : plugins_)
      for (const auto& [function, body] : plugin.functions)
        functions_["plugin:" + plugin.name + "|" + function] = body;
  }

  ~ShellApp() override {
    // Tasks first, so none posts to a window that is going; then the pages before their profile. A task that
    // waits for the main thread is let go first, or joining it would wait for ever.
    main_queue_->close();
    runtime_.stop();
    // window_destroyed() erases from windows_, so the windows are deleted from a separate list;
    // otherwise a window reporting its end could invalidate the iteration. A pointer that has
    // become null by then is harmless to delete.
    std::vector<QPointer<ShellWindow>> open;
    for (auto& [label, window] : windows_) open.push_back(window);
    for (auto& window : open) delete window.data();
    windows_.clear();
    // The QApplication is the profile's parent. Deleting the profile here detaches it, so the
    // parent does not delete it a second time.
    delete profile_;
  }

  // Core functions are added after those of the builder's plugins, so on an equal key the core one
  // stands. Setups then run in registration order, and the first error stops the rest.
  Result<void> start_plugins() {
    add_core_plugins();
    for (auto& plugin : plugins_)
      if (plugin.setup)
        if (auto done = plugin.setup(*this); !done) return done;
    return {};
  }

  // ---- Application ----

  int run() override {
    if (!qt_translated_)
      log::warn("murvela_lib::shell",
                "Qt's Brazilian Portuguese translations are missing; dialogs stay in English");
    if (auto profile = make_profile(); !profile) return fatal(profile.error());
    WindowRecord main = context_.main_window;
    if (auto window = create_window(main); !window) return fatal(window.error());
    if (setup_)
      if (auto done = setup_(*this); !done) return fatal(done.error());
    // A signal that arrives between this line and exec() leaves its byte in the pipe, and the
    // notifier picks it up once the loop starts.
    quit_on_terminate_signals(qt_.get());
    const int code = QApplication::exec();
    // The loop has left: nothing may wait for a turn of the main thread any more.
    main_queue_->close();
    // Reverse registration order, so a plugin is torn down before those it was registered after.
    // The worker threads still run at this point; the destructor stops them.
    for (auto it = plugins_.rbegin(); it != plugins_.rend(); ++it)
      if (it->teardown) it->teardown(*this);
    return code;
  }

  AppHandle& handle() override { return *this; }

  // ---- AppHandle ----

  const config::AppContext& context() const override { return context_; }

  Window* window(std::string_view label) override {
    auto it = windows_.find(label);
    // A closed window can leave a null pointer behind until its entry is erased; that counts as no
    // window, so its label can be used again.
    return it == windows_.end() || !it->second ? nullptr : it->second.data();
  }

  std::vector<Window*> windows() override {
    std::vector<Window*> out;
    for (auto& [label, window] : windows_)
      if (window) out.push_back(window.data());
    return out;
  }

  Result<Window*> create_window(const WindowRecord& record) override {
    if (window(record.label))
      return make_error("a window with the label `" + record.label + "` already exists");
    // A plugin's setup may create a window before run() has made the profile.
    if (!profile_)
      if (auto made = make_profile(); !made) return made.take_error();
    // With the development server, the record's page is resolved against the server's address and
    // its scheme form plays no part.
    const QUrl url = context_.load_from_dev_server ? QUrl(QString::fromStdString(context_.build.dev_url))
                                                         .resolved(QString::fromStdString(record.url))
                                                   : app_page_url(record.url, record.scheme);
    auto* window = new ShellWindow(*this, record, profile_, url, page_scripts_);  // deletes itself on close
    windows_[record.label] = window;
    // A window hidden at start waits for the main window's page, so it does not compete with its first paint;
    // showing it loads it at once.
    if (record.visible || main_page_loaded_ || record.label == "main")
      window->load_page();
    else
      waiting_for_main_.push_back(window);
    // The success flag of loadFinished is ignored: a main page that failed to load still releases
    // the waiting windows.
    if (record.label == "main")
      QObject::connect(
          window->page(), &QWebEnginePage::loadFinished, qt_.get(), [this] { load_waiting_pages(); },
          Qt::SingleShotConnection);
    // A failure to show or focus is dropped on purpose of the casts; the window exists and is
    // returned either way.
    if (record.visible) {
      (void)window->show();
      if (record.focus) (void)window->set_focus();
    }
    return static_cast<Window*>(window);
  }

  void load_waiting_pages() {
    // Set before the loop, so a window created from here on loads directly instead of joining the
    // list.
    main_page_loaded_ = true;
    for (const QPointer<ShellWindow>& window : waiting_for_main_)
      if (window) window->load_page_once();
    waiting_for_main_.clear();
  }

  Result<void> emit_event(std::string_view event, const Json& payload) override {
    return send_event(std::nullopt, event, payload);
  }

  Result<void> emit_event_to(std::string_view label, std::string_view event, const Json& payload) override {
    return send_event(std::string(label), event, payload);
  }

  std::uint64_t listen(std::string_view event, NativeListener listener) override {
    return hub_.add_native_listener(std::string(event), std::move(listener));
  }

  void unlisten(std::uint64_t id) override { hub_.remove_native_listener(id); }

  void run_on_main_thread(std::function<void()> work) override { main_queue_->post(std::move(work)); }

  // The delay counts from when the main thread takes up the posted work, not from this call, so a
  // busy main thread lengthens it.
  void run_on_main_thread_after(std::chrono::milliseconds delay, std::function<void()> work) override {
    // The timer must start on the thread that runs it.
    run_on_main_thread([this, delay, work = std::move(work)]() mutable {
      QTimer::singleShot(delay, qt_.get(), std::move(work));
    });
  }

  void spawn(std::function<void()> work) override { runtime_.spawn(std::move(work)); }

  Result<std::filesystem::path> app_data_dir() const override {
    return shell::app_data_dir(context_.identity.identifier);
  }
  Result<std::filesystem::path> app_config_dir() const override {
    return shell::app_config_dir(context_.identity.identifier);
  }
  Result<std::filesystem::path> app_log_dir() const override {
    return shell::app_log_dir(context_.identity.identifier);
  }

  // Queued on the application object, so a call made before exec(), say from a plugin's setup,
  // takes effect once the loop starts.
  void exit(int code) override {
    QMetaObject::invokeMethod(
        qt_.get(), [code] { QApplication::exit(code); }, Qt::QueuedConnection);
  }

  EventHub& hub() { return hub_; }

  // ---- WindowHost ----

  void window_event(Window& window, WindowEvent& event) override {
    if (window_event_) window_event_(window, event);
  }

  void page_call(ShellWindow& window, const QUrl& page_url, std::string command, Json args,
                 Responder responder) override {
    // Being a page of the app is not enough: the secure and the plain scheme are two origins, so a
    // page of one cannot call from a window whose page is of the other.
    if (!is_app_url(page_url) || !same_origin(page_url, window.page_url())) {
      responder.reject(command + " not allowed: only the app's own pages may call it");
      return;
    }
    CallContext call{*this, window.label(), page_url.toString().toStdString()};
    try {
      if (command.rfind("plugin:", 0) == 0) {
        // Checked before the lookup, so a refused command gets the refusal text whether or not
        // such a function exists.
        if (auto refusal = config::check_capability(call.window_label, true, command, args);
            !refusal.empty()) {
          responder.reject(std::move(refusal));
          return;
        }
        auto it = functions_.find(command);
        if (it == functions_.end()) {
          responder.reject(command_not_found_error(command));
          return;
        }
        it->second(call, args, responder);
        return;
      }
      Invocation invocation{command, std::move(args), call, responder};
      if (!invoke_ || !invoke_(invocation)) responder.reject(command_not_found_error(command));
    } catch (const std::exception& error) {
      responder.reject(error.what());
    }
  }

  void page_reset(ShellWindow& window) override { hub_.forget_window(window.label()); }

  void window_destroyed(ShellWindow& window) override {
    hub_.forget_window(window.label());
    auto it = windows_.find(window.label());
    // The label may already belong to a newer window, whose entry must stay. A null entry is
    // erased too, since the QPointer may have been cleared by the time the window reports its end.
    if (it != windows_.end() && (it->second.isNull() || it->second.data() == &window)) windows_.erase(it);
  }

 protected:
  std::shared_ptr<void> find_state(std::type_index type) const override {
    // The key is the exact type passed to manage<T>(), which is what makes the static cast in
    // state<T>() valid. An unregistered type gives null.
    auto it = states_.find(type);
    return it == states_.end() ? nullptr : it->second;
  }

 private:
  // The engine keeps no storage at all where a file stands in its folder's place: that file goes aside.
  static Result<void> make_own_folder_noting_moves(const std::filesystem::path& folder) {
    auto made = os::make_own_folder(folder);
    if (!made) return made.take_error();
    if (*made)
      log::warn("murvela_lib::shell", folder.filename().string() + " was not a folder; moved it aside as " +
                                          (*made)->filename().string());
    return {};
  }

  int fatal(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return 101;
  }

  Result<void> make_profile() {
    // Later calls do nothing. The steps that can fail come before profile_ is set, so a failed
    // call can be repeated and the page scripts are gathered only once.
    if (profile_) return {};
    auto storage = web_storage_dir(context_.identity.identifier);
    if (!storage) return storage.take_error();
    auto cache = web_cache_dir(context_.identity.identifier);
    if (!cache) return cache.take_error();
    for (const auto& folder : {*storage, *cache})
      if (auto made = make_own_folder_noting_moves(folder); !made) return made;
    profile_ = new QWebEngineProfile(QString::fromStdString(context_.identity.identifier), qt_.get());
    profile_->setPersistentStoragePath(QString::fromStdString(storage->string()));
    profile_->setCachePath(QString::fromStdString(cache->string()));
    // One handler answers both schemes and is a child of the profile, so it goes when the profile
    // is deleted.
    scheme_handler_ = new AppSchemeHandler(context_.assets, profile_);
    profile_->installUrlSchemeHandler(kSecureScheme, scheme_handler_);
    profile_->installUrlSchemeHandler(kPlainScheme, scheme_handler_);
    auto* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    // No page of the program reads file: addresses (the engine lets local content do so by default).
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Without this, is_app_url() would not recognise the development server's pages and
    // page_call() would reject their commands.
    if (context_.load_from_dev_server)
      allow_dev_server_origin(QUrl(QString::fromStdString(context_.build.dev_url)));
    for (const auto& plugin : plugins_)
      page_scripts_.insert(page_scripts_.end(), plugin.page_scripts.begin(), plugin.page_scripts.end());
    return {};
  }

  void add_core_plugins() {
    for (Plugin plugin : {app_core_plugin(), event_core_plugin(hub_)})
      for (auto& [function, body] : plugin.functions)
        functions_["plugin:" + plugin.name + "|" + function] = body;
  }

  Result<void> send_event(std::optional<std::string> target, std::string_view event, const Json& payload) {
    if (!valid_event_name(event))
      return make_error("invalid event name `" + std::string(event) +
                        "`: only letters, digits, `-`, `/`, `:` and `_` are allowed");
    std::string text;
    // Written out on the caller's thread, so a payload that cannot be serialised comes back to the
    // caller as an error.
    try {
      text = payload.dump();
    } catch (const std::exception& error) {
      return make_error(std::string("the event payload could not be written as JSON: ") + error.what());
    }
    // Captured by value because the caller returns before this runs. Success therefore means the
    // event was posted, not that it was delivered.
    run_on_main_thread([this, target, name = std::string(event), text, payload] {
      // Receivers are worked out at delivery, not when the event was sent. A window that has
      // closed or stopped listening by then is skipped.
      const auto receivers = target ? std::vector<std::string>{*target} : hub_.listening_windows(name);
      for (const auto& label : receivers) {
        auto it = windows_.find(label);
        if (it == windows_.end() || !it->second || !hub_.window_listens(label, name)) continue;
        it->second->bridge().deliver_event(QString::fromStdString(name), QString::fromStdString(text));
      }
      // Runs even when the target window is gone or not listening.
      for (const auto& listener : hub_.native_listeners(name)) listener(payload);
    });
    return {};
  }

  config::AppContext context_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<Plugin> plugins_;
  WindowEventHandler window_event_;
  SetupHook setup_;
  InvokeHandler invoke_;
  Runtime runtime_;
  std::unique_ptr<MainQueue> main_queue_;
  EventHub hub_;
  std::unique_ptr<QApplication> qt_;
  QWebEngineProfile* profile_ = nullptr;
  AppSchemeHandler* scheme_handler_ = nullptr;
  std::vector<std::string> page_scripts_;
  // std::less<> lets the lookups take a string_view without building a string.
  std::map<std::string, PluginFunction, std::less<>> functions_;
  std::map<std::string, QPointer<ShellWindow>, std::less<>> windows_;
  bool main_page_loaded_ = false;
  bool qt_translated_ = false;
  std::vector<QPointer<ShellWindow>> waiting_for_main_;
};

}  // namespace

// QApplication needs argc and argv to stay valid for its whole life, so argc is passed on by
// reference.
AppBuilder::AppBuilder(int& argc, char** argv) : argc_(argc), argv_(argv) {}

AppBuilder& AppBuilder::plugin(Plugin plugin) {
  plugins_.push_back(std::move(plugin));
  return *this;
}
AppBuilder& AppBuilder::on_window_event(WindowEventHandler handler) {
  window_event_ = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}
AppBuilder& AppBuilder::invoke_handler(InvokeHandler handler) {
  invoke_ = std::move(handler);
  return *this;
}

// Moves the collected parts out, so a builder is good for one application. If a plugin's setup
// fails, the half-started application is destroyed on return, which also stops its workers.
Result<std::unique_ptr<Application>> AppBuilder::build(config::AppContext context) {
  auto app =
      std::make_unique<ShellApp>(argc_, argv_, std::move(context), std::move(states_), std::move(plugins_),
                                 std::move(window_event_), std::move(setup_), std::move(invoke_));
  if (auto started = app->start_plugins(); !started) return started.take_error();
  return std::unique_ptr<Application>(std::move(app));
}

}  // namespace murvela::shell
