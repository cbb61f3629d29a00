/*
 * Lets pages grab key combinations for the whole desktop and reports presses and releases to the
 * window that asked. The functions and the teardown share one state, whose grabber is created by
 * the first "register" with a readable shortcut. Asking or releasing before that works without a
 * grabber, and teardown destroys it when the event loop has ended.
 */
#include "shell/plugins/global_shortcut/global_shortcut_plugin.h"

#include "os/x11/shortcut_grabber.h"
#include "shell/args.h"

namespace murvela::plugins {

namespace {

struct ShortcutState {
  std::unique_ptr<os::x11::ShortcutGrabber> grabber;

  // The X connection opens with the first registration, so a program that never grabs a key never holds one.
  Result<os::x11::ShortcutGrabber*> get() {
    // A failed open leaves the grabber empty, so the next registration tries again. The state
    // keeps ownership; the pointer handed out is valid until teardown.
    if (!grabber) {
      auto opened = os::x11::ShortcutGrabber::open();
      if (!opened) return opened.take_error();
      grabber = std::move(*opened);
    }
    return grabber.get();
  }
};

Result<std::string> shortcut_of(std::string_view function, const Json& args) {
  return shell::arg<std::string>(function, args, "shortcut");
}

}  // namespace

shell::Plugin global_shortcut_plugin() {
  shell::Plugin plugin{"global-shortcut"};
  auto state = std::make_shared<ShortcutState>();
  // The plugin's functions hold the state as well, so the grabber is reset explicitly instead of
  // waiting for the last of them to go.
  plugin.teardown = [state](shell::AppHandle&) { state->grabber.reset(); };

  plugin.sync("is_registered", [state](const shell::CallContext&, const Json& args) -> Result<Json> {
    auto shortcut = shortcut_of("is_registered", args);
    if (!shortcut) return shortcut.take_error();
    // With no grabber nothing can be registered, so the answer is false and no connection is
    // opened just to ask.
    return Json(state->grabber && state->grabber->is_grabbed(*shortcut));
  });
  plugin.sync("register", [state](const shell::CallContext& call, const Json& args) -> Result<Json> {
    auto shortcut = shortcut_of("register", args);
    if (!shortcut) return shortcut.take_error();
    auto grabber = state->get();
    if (!grabber) return grabber.take_error();
    shell::AppHandle& app = call.app;
    // The callback outlives this call, so the label and the shortcut are copied into it. The app
    // is held by reference and must outlive the grabber. A failed delivery is ignored, as no
    // caller is waiting for it.
    auto grabbed =
        (*grabber)->grab(*shortcut, [&app, owner = call.window_label, name = *shortcut](bool pressed) {
          (void)app.emit_event_to(owner, kShortcutEvent,
                                  Json{{"shortcut", name}, {"state", pressed ? "Pressed" : "Released"}});
        });
    if (!grabbed) return grabbed.take_error();
    return Json(nullptr);
  });
  plugin.sync("unregister", [state](const shell::CallContext&, const Json& args) -> Result<Json> {
    auto shortcut = shortcut_of("unregister", args);
    if (!shortcut) return shortcut.take_error();
    // Releasing before any registration is a success that does nothing.
    if (state->grabber) state->grabber->ungrab(*shortcut);
    return Json(nullptr);
  });
  return plugin;
}

}  // namespace murvela::plugins
