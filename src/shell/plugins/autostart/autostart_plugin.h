#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

// "plugin:autostart|enable", "disable", "is_enabled": the program's entry in the desktop's autostart folder.
shell::Plugin autostart_plugin();

}  // namespace murvela::plugins
