/*
 * Builds the two plugins that answer a page's "app" and "event" calls. The first returns fixed
 * values or fields of the application's identity. In the second, listen and unlisten change the
 * EventHub under the calling window's label, while emit and emit_to hand the event to the
 * application through the call context. Arguments are checked before the hub or the application is
 * touched, so a refused call has no effect.
 */
#include "shell/core_plugins.h"

#include "app_context.h"
#include "shell/args.h"

namespace murvela::shell {

Plugin app_core_plugin() {
  Plugin plugin{"app"};
  plugin.sync("version", [](const CallContext& call, const Json&) -> Result<Json> {
    // The identity is read from the call's context on each call, so the plugin itself holds no
    // copy of it.
    return Json(call.app.context().identity.version);
  });
  plugin.sync("name", [](const CallContext& call, const Json&) -> Result<Json> {
    return Json(call.app.context().identity.product_name);
  });
  plugin.sync("shell_version",
              [](const CallContext&, const Json&) -> Result<Json> { return Json(kShellVersion); });
  plugin.sync("identifier", [](const CallContext& call, const Json&) -> Result<Json> {
    return Json(call.app.context().identity.identifier);
  });
  // Not an installed bundle: the program runs from its build.
  plugin.sync("bundle_type", [](const CallContext&, const Json&) -> Result<Json> { return Json(nullptr); });
  plugin.sync("supports_multiple_windows",
              [](const CallContext&, const Json&) -> Result<Json> { return Json(true); });
  // App-level lifecycle listeners are for mobile back buttons; there is nothing to listen to here.
  plugin.sync("register_listener",
              [](const CallContext&, const Json&) -> Result<Json> { return Json(nullptr); });
  plugin.sync("remove_listener",
              [](const CallContext&, const Json&) -> Result<Json> { return Json(nullptr); });
  return plugin;
}

namespace {

// Shared by the four event commands; function is the command name that goes into the argument
// error. A key that is missing or not a string fails in arg(), and a string such as "file saved"
// fails the name test because of its space.
Result<std::string> event_name(std::string_view function, const Json& args) {
  auto event = arg<std::string>(function, args, "event");
  if (!event) return event;
  if (!valid_event_name(*event))
    return make_error("invalid event name `" + *event +
                      "`: only letters, digits, `-`, `/`, `:` and `_` are allowed");
  return event;
}

// A target is a window label, or a record holding one.
Result<std::string> target_label(const Json& args) {
  // Accepts "main" and {"label": "main"} alike. A target of another shape, such as 5 or {"label":
  // 5}, falls through to the same error as an absent one.
  const auto it = args.find("target");
  if (it != args.end()) {
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object() && it->contains("label") && (*it)["label"].is_string())
      return (*it)["label"].get<std::string>();
  }
  return make_error(argument_error("emit_to", "target", "command emit_to missing required key target"));
}

}  // namespace

// The listen and unlisten handlers keep a reference to hub, so it must outlive the plugin and any
// copy of these handlers.
Plugin event_core_plugin(EventHub& hub) {
  Plugin plugin{"event"};
  plugin.sync("listen", [&hub](const CallContext& call, const Json& args) -> Result<Json> {
    auto event = event_name("listen", args);
    if (!event) return event.take_error();
    auto handler = arg<std::int64_t>("listen", args, "handler");
    if (!handler) return handler.take_error();
    hub.add_page_listener(call.window_label, *event, *handler);
    // The page's own handler number doubles as the listener id: after listen with handler 7, the
    // page passes 7 as eventId to unlisten.
    return Json(*handler);
  });
  plugin.sync("unlisten", [&hub](const CallContext& call, const Json& args) -> Result<Json> {
    auto event = event_name("unlisten", args);
    if (!event) return event.take_error();
    auto id = arg<std::int64_t>("unlisten", args, "eventId");
    if (!id) return id.take_error();
    hub.remove_page_listener(call.window_label, *event, *id);
    return Json(nullptr);
  });
  plugin.sync("emit", [](const CallContext& call, const Json& args) -> Result<Json> {
    auto event = event_name("emit", args);
    if (!event) return event.take_error();
    // The key is looked up first because operator[] on a const JSON object requires it to exist;
    // an absent payload is sent as null.
    const Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    if (auto sent = call.app.emit_event(*event, payload); !sent) return sent.take_error();
    return Json(nullptr);
  });
  plugin.sync("emit_to", [](const CallContext& call, const Json& args) -> Result<Json> {
    // The target is checked before the event, so a call with both wrong reports the target.
    auto target = target_label(args);
    if (!target) return target.take_error();
    auto event = event_name("emit_to", args);
    if (!event) return event.take_error();
    const Json payload = args.contains("payload") ? args["payload"] : Json(nullptr);
    if (auto sent = call.app.emit_event_to(*target, *event, payload); !sent) return sent.take_error();
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace murvela::shell
