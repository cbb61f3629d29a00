#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

// "plugin:process|exit" {code} and "restart": a restart ends the event loop cleanly (the web profile saves
// its storage), and once the process is about to end it runs the program's file again in its place.
shell::Plugin process_plugin();

}  // namespace murvela::plugins
