#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

inline constexpr char kShortcutEvent[] = "global-shortcut:event";

// "plugin:global-shortcut|is_registered", "register", "unregister", each {shortcut}. The window that
// registered a combination receives "global-shortcut:event" {shortcut, state: "Pressed" | "Released"}, one
// press per press.
shell::Plugin global_shortcut_plugin();

}  // namespace murvela::plugins
