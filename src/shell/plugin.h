#pragma once

// How a plugin joins the shell.
//
// A plugin is a name and a table of functions. The page calls a function as "plugin:NAME|FUNCTION" with a
// JSON argument record (camelCase keys); before the function runs, the shell checks the call against the
// window's capability (config/capability.h), and a refusal reaches the page as a rejected call. A function
// runs on the main thread and answers through its Responder: at once, or later from any thread (hand long
// work to app.spawn()).
//
// Plugins are registered with AppBuilder::plugin() in start-up's fixed order (src/lib/run.cpp), one line
// each; a plugin lives in its own file under src/shell/plugins/ and exposes a function returning its Plugin,
// for example
//
//   shell::Plugin store_plugin() {
//     shell::Plugin plugin{"store"};
//     plugin.sync("get", [](const shell::CallContext& call, const Json& args) -> Result<Json> { ... });
//     return plugin;
//   }
//
// The shell itself provides the core plugins "app" and "event" (event routing between windows and native code
// is part of the page bridge, see src/shell/event_hub.h).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/app_handle.h"
#include "shell/responder.h"

namespace murvela::shell {

// Who is calling: the window and its page.
struct CallContext {
  AppHandle& app;
  std::string window_label;
  std::string page_url;
};

using PluginFunction = std::function<void(const CallContext& call, const Json& args, Responder responder)>;
using SyncPluginFunction = std::function<Result<Json>(const CallContext& call, const Json& args)>;

struct Plugin {
  explicit Plugin(std::string plugin_name) : name(std::move(plugin_name)) {}

  std::string name;
  std::map<std::string, PluginFunction, std::less<>> functions;
  // Runs while the application is built, in registration order, on the main thread; an error stops start-up
  // with "erro ao iniciar a Murvela" and the text.
  std::function<Result<void>(AppHandle& app)> setup;
  // Scripts run in every window's top frame before the page's own scripts, in the relay's isolated world
  // (they see the page's DOM, not its globals). They can call the shell with murvelaRelay.invoke(command,
  // args).
  std::vector<std::string> page_scripts;
  // Runs on the main thread when the event loop has ended, in reverse registration order.
  std::function<void(AppHandle& app)> teardown;

  void add(std::string function, PluginFunction body) { functions[std::move(function)] = std::move(body); }
  // A function that answers at once with its result.
  void sync(std::string function, SyncPluginFunction body) {
    functions[std::move(function)] = [body = std::move(body)](const CallContext& call, const Json& args,
                                                              Responder responder) {
      responder.answer(body(call, args));
    };
  }
};

}  // namespace murvela::shell
