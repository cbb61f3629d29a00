#include "mouse_hook/set_mouse_hook.h"

#include <memory>

#include "mouse_hook/mouse_hook.h"
#include "mouse_hook/x11_raw_button_source.h"
#include "shell/plugins/log.h"

namespace murvela::mouse_hook {
namespace {

constexpr std::string_view kLogTarget = "murvela_lib::mouse_hook::imp";

// The process's one hook; made by the first call that needs it and kept until stop_mouse_hook.
std::unique_ptr<MouseHook>& process_hook() {
  static std::unique_ptr<MouseHook> hook;
  return hook;
}

}  // namespace

bool set_mouse_hook(shell::AppHandle& app, bool on) {
  std::unique_ptr<MouseHook>& hook = process_hook();
  if (!hook) {
    if (!on) return false;
    hook = std::make_unique<MouseHook>(
        make_x11_raw_button_source,
        [&app](GlobalMouseButton button) { (void)app.emit_event("global-mouse-button", Json(button)); },
        MouseHook::Log{[](std::string_view text) { log::info(kLogTarget, text); },
                       [](std::string_view text) { log::warn(kLogTarget, text); }});
  }
  return hook->set_mouse_hook(on);
}

void stop_mouse_hook() { process_hook().reset(); }

void provide_mouse_hook(lib::CommandBodies& bodies) { bodies.set_mouse_hook = set_mouse_hook; }

}  // namespace murvela::mouse_hook
