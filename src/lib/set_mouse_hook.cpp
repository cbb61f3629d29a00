/*
 * Connects the process's single mouse hook to the application's events and log. The first enabling
 * call creates the hook, later calls switch the same one, and stop_mouse_hook destroys it.
 */
#include "lib/set_mouse_hook.h"

#include <memory>

#include "base/log.h"
#include "mouse_hook/mouse_hook.h"
#include "mouse_hook/x11_raw_button_source.h"

namespace murvela::lib {
namespace {

constexpr std::string_view kLogTarget = "murvela_lib::mouse_hook::imp";

// The process's one hook; made by the first call that needs it and kept until stop_mouse_hook.
std::unique_ptr<mouse_hook::MouseHook>& process_hook() {
  static std::unique_ptr<mouse_hook::MouseHook> hook;
  return hook;
}

}  // namespace

bool set_mouse_hook(shell::AppHandle& app, bool on) {
  std::unique_ptr<mouse_hook::MouseHook>& hook = process_hook();
  if (!hook) {
    // Turning off a hook that was never made must not create one, so no thread or X connection
    // starts for it.
    if (!on) return false;
    // The emit callback keeps a reference to the application and runs on the hook's emitter
    // thread, so the hook must be gone before the application is.
    hook = std::make_unique<mouse_hook::MouseHook>(
        mouse_hook::make_x11_raw_button_source,
        [&app](mouse_hook::GlobalMouseButton button) {
          (void)app.emit_event("global-mouse-button", Json(button));
        },
        mouse_hook::MouseHook::Log{[](std::string_view text) { log::info(kLogTarget, text); },
                                   [](std::string_view text) { log::warn(kLogTarget, text); }});
  }
  return hook->set_mouse_hook(on);
}

void stop_mouse_hook() { process_hook().reset(); }

void provide_mouse_hook(CommandBodies& bodies) { bodies.set_mouse_hook = set_mouse_hook; }

}  // namespace murvela::lib
