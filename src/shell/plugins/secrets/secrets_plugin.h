#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

// "plugin:secrets|get" {key} → text or null, "set" {key, value}, "delete" {key}: the program's protected
// storage of the bearer tokens (src/os/secrets), the same for every window. Nothing here logs a value or puts
// it in an error.
shell::Plugin secrets_plugin();

}  // namespace murvela::plugins
