#pragma once

#include "shell/plugin.h"

namespace murvela::plugins {

// "plugin:opener|open_url" {url}: an address inside the opener's scope (mailto:, tel:, http://, https://)
// goes to the desktop's handler (xdg-open, started directly, never through a shell); any other one is refused
// here as well as by the capability. "reveal_item_in_dir" {path} shows a file or folder in the file manager.
// Its page script hands link clicks that would open a new window (target "_blank", Ctrl or Shift) to
// open_url.
shell::Plugin opener_plugin();

}  // namespace murvela::plugins
