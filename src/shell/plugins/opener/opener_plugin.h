#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"
#include "shell/plugin.h"

namespace murvela::plugins {

// "plugin:opener|open_url" {url}: an address inside the opener's scope (mailto:, tel:, http://, https://)
// goes to the desktop's handler (xdg-open, started directly, never through a shell); any other one is refused
// here as well as by the capability. "reveal_item_in_dir" {path} shows a file or folder of the program's own
// data folder (its logs among them) in the file manager. Its page script hands a person's link clicks that
// would open a new window (target "_blank", Ctrl or Shift) to open_url.
shell::Plugin opener_plugin();

// The item reveal_item_in_dir shows for the page's path: an absolute path to something inside `own_folder`.
// Every other path, missing or elsewhere, gets one and the same refusal, so the answer never tells the page
// whether a path outside exists.
Result<std::filesystem::path> item_to_reveal(std::string_view path, const std::filesystem::path& own_folder);

}  // namespace murvela::plugins
