/*
 * Assembles the application and runs it from start-up to exit code. run registers the share state
 * and plugins, fills one shared table of command bodies, and hands that table to both the setup
 * hook and the invoke handler. Only then is the context built and the application created from it.
 * The close handler is registered before the application exists, so it reaches it through a shared
 * pointer filled in after the build. Once the event loop ends, the mouse hook is stopped while the
 * application still stands.
 */
#include "lib/run.h"

#include <pthread.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "app_context.h"
#include "lib/companion_windows.h"
#include "lib/dispatcher.h"
#include "lib/native_share.h"
#include "lib/native_share_state.h"
#include "lib/set_mouse_hook.h"
#include "lib/tray.h"
#include "shell/app_builder.h"
#include "shell/plugins/autostart/autostart_plugin.h"
#include "shell/plugins/global_shortcut/global_shortcut_plugin.h"
#include "shell/plugins/image/image.h"
#include "shell/plugins/log/log_plugin.h"
#include "shell/plugins/notification/notification_plugin.h"
#include "shell/plugins/opener/opener_plugin.h"
#include "shell/plugins/process/process_plugin.h"
#include "shell/plugins/resources/resources.h"
#include "shell/plugins/secrets/secrets_plugin.h"
#include "shell/plugins/single_instance/single_instance.h"
#include "shell/plugins/store/store_plugin.h"
#include "shell/plugins/updater/updater_plugin.h"
#include "shell/plugins/window/window_plugin.h"

namespace murvela::lib {
namespace {

constexpr std::size_t kContextStack = 8 * 1024 * 1024;

// Builds the context on a thread of its own with an 8 MiB stack and waits for it.
std::optional<config::AppContext> build_context_on_own_thread() {
  // Lives on the caller's stack and is written by the new thread; the join below keeps it alive
  // for that long and makes its fields readable afterwards.
  struct Job {
    std::optional<config::AppContext> context;
    bool failed = false;
  } job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // std::thread offers no way to choose a stack size, which is why the thread is made with
  // pthreads.
  pthread_attr_setstacksize(&attributes, kContextStack);
  pthread_t thread;
  const int created = pthread_create(
      &thread, &attributes,
      [](void* raw) -> void* {
        auto* job = static_cast<Job*>(raw);
        // An exception must not leave a thread's start function, as that would terminate the
        // process; it becomes a flag that the waiting thread checks after the join.
        try {
          job->context.emplace(
              config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table())));
        } catch (...) {
          job->failed = true;
        }
        return nullptr;
      },
      &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    // Ends the process at once, without running destructors or exit handlers. Because both
    // failures end here, the caller can use the returned context without checking it.
    std::_Exit(101);
  }
  pthread_join(thread, nullptr);
  if (job.failed) {
    std::fprintf(stderr, "the application context failed during creation\n");
    std::_Exit(101);
  }
  return std::move(job.context);
}

Result<void> setup(shell::AppHandle& app, const CommandBodies& bodies) {
  // A tray failure is returned and so fails the setup, whereas the party widget's result is
  // dropped and start-up goes on without it.
  if (auto tray = bodies.create_tray(app); !tray) return tray;
  (void)bodies.create_party_widget(app);
  return {};
}

}  // namespace

void show_main_window(shell::AppHandle& app) {
  shell::Window* main = app.window("main");
  if (!main) return;
  (void)main->show();
  (void)main->unminimize();
  (void)main->set_focus();
}

void on_second_instance(shell::AppHandle& app, const std::vector<std::string>&, const std::string&) {
  show_main_window(app);
}

shell::WindowEventHandler close_main_window_handler(std::function<bool()> tray_shown,
                                                    std::function<void()> quit) {
  return [tray_shown = std::move(tray_shown), quit = std::move(quit)](shell::Window& window,
                                                                      shell::WindowEvent& event) {
    if (event.kind != shell::WindowEvent::Kind::close_requested || window.label() != "main") return;
    // Set before the branch, since the window must survive in both cases: hidden when there is a
    // tray, or still open while the program quits.
    event.prevent_close = true;
    if (tray_shown()) {
      (void)window.hide();
    } else {
      // The window stays until the loop has left, so the page's storage is written out as at any quit.
      quit();
    }
  };
}

std::vector<shell::Plugin> program_plugins() {
  std::vector<shell::Plugin> list;
  // One table shared by the updater, store, window, image and resources plugins, so that a
  // resource entered by one can be found by another.
  auto resources = std::make_shared<plugins::ResourceTable>();
  list.push_back(shell::single_instance_plugin(on_second_instance));
  list.push_back(plugins::global_shortcut_plugin());
  list.push_back(plugins::updater_plugin(resources));
  list.push_back(plugins::notification_plugin());
  list.push_back(plugins::store_plugin(resources));
  list.push_back(plugins::opener_plugin());
  list.push_back(plugins::process_plugin());
  list.push_back(plugins::autostart_plugin());
  list.push_back(log::log_plugin(log::Settings{}));
  // The shell's window, image and resource functions, and the protected storage of the bearer tokens.
  list.push_back(plugins::window_plugin(resources));
  list.push_back(plugins::image_plugin(resources));
  list.push_back(plugins::resources_plugin(resources));
  list.push_back(plugins::secrets_plugin());
  return list;
}

int run(int argc, char** argv) {
  shell::AppBuilder builder(argc, argv);
  builder.manage(std::make_shared<NativeShareState>());

  for (auto& plugin : program_plugins()) builder.plugin(std::move(plugin));

  // Starts from the default bodies; the provide calls below then replace the ones their modules
  // own. The table is shared, so setup and the invoke handler see the same bodies.
  auto bodies = std::make_shared<CommandBodies>(default_command_bodies());
  // Modules that own command bodies provide them here.
  provide_tray(*bodies);
  provide_companion_windows(*bodies);
  provide_mouse_hook(*bodies);
  provide_native_share(*bodies);

  // The handler needs the application, which exists only once built: it is handed over below.
  auto built = std::make_shared<shell::AppHandle*>(nullptr);
  // Until the pointer is filled in, a close request without a tray does nothing beyond keeping the
  // window open. The tray is looked for at each close request, so one that appears or goes later
  // is taken into account.
  builder.on_window_event(close_main_window_handler(os::x11::tray_host_present, [built] {
    if (*built) (*built)->exit(0);
  }));
  builder.setup([bodies](shell::AppHandle& app) { return setup(app, *bodies); });
  builder.invoke_handler(make_invoke_handler(bodies));

  auto context = build_context_on_own_thread();
  auto app = builder.build(std::move(*context));
  if (!app) {
    std::fprintf(stderr, "erro ao iniciar a Murvela: %s\n", app.error().c_str());
    return 101;
  }
  *built = &(*app)->handle();
  log::info("murvela_lib", "Murvela " + (*app)->handle().context().identity.version + " started");
  // Blocks until the event loop ends; its code becomes the process's exit code.
  const int code = (*app)->run();
  stop_mouse_hook();  // its emitter must not outlive the application it sends to
  return code;
}

}  // namespace murvela::lib
