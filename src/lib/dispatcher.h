#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "lib/command_bodies.h"
#include "shell/invocation.h"

namespace murvela::lib {

// The program's own sixteen commands, matched byte for byte.
inline constexpr std::array<std::string_view, 16> kCommandNames = {
    "log_dir",          "list_windows",      "running_games",      "list_monitors",
    "toggle_overlay",   "set_mouse_hook",    "set_tray_status",    "window_previews",
    "show_call_widget", "hide_call_widget",  "set_stream_boost",   "monitor_previews",
    "read_recent_logs", "stop_native_share", "start_native_share", "set_capture_protection",
};

// The command handler: runs or starts one of the sixteen and returns true, or returns false without
// answering. Commands that run at once hold the main thread; show_call_widget, hide_call_widget,
// toggle_overlay and start_native_share run as tasks on the async runtime and answer when their body ends.
shell::InvokeHandler make_invoke_handler(std::shared_ptr<const CommandBodies> bodies);

}  // namespace murvela::lib
