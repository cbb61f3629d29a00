#pragma once

// The web-view application shell: a builder that collects managed state, plugins and handlers, builds the
// application from the configuration, and runs its event loop.
//
//   shell::AppBuilder builder(argc, argv);
//   builder.manage(std::make_shared<NativeShareState>());
//   builder.plugin(single_instance_plugin(...)).plugin(...);
//   builder.on_window_event(...).setup(...).invoke_handler(...);
//   auto app = builder.build(std::move(context));   // plugins set up here
//   return (*app)->run();                            // main window, then the setup hook, then the loop

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "app_context.h"
#include "base/result.h"
#include "shell/invocation.h"
#include "shell/plugin.h"

namespace murvela::shell {

class Application {
 public:
  virtual ~Application() = default;
  // Creates the configuration's main window, runs the setup hook, then the event loop until exit; the exit
  // code.
  virtual int run() = 0;
  virtual AppHandle& handle() = 0;
};

class AppBuilder {
 public:
  AppBuilder(int& argc, char** argv);

  template <typename T>
  AppBuilder& manage(std::shared_ptr<T> state) {
    states_.emplace_back(std::type_index(typeid(T)), std::move(state));
    return *this;
  }
  AppBuilder& plugin(Plugin plugin);
  AppBuilder& on_window_event(WindowEventHandler handler);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& invoke_handler(InvokeHandler handler);

  // Starts Qt and the web engine and sets up the plugins in registration order; a plugin's error is returned.
  Result<std::unique_ptr<Application>> build(config::AppContext context);

 private:
  int& argc_;
  char** argv_;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states_;
  std::vector<Plugin> plugins_;
  WindowEventHandler window_event_;
  SetupHook setup_;
  InvokeHandler invoke_;
};

}  // namespace murvela::shell
