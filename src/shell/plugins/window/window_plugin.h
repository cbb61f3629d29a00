#pragma once

// "plugin:window|…": what a page may do with its own window (show, hide, minimize, move, size, drag…), the
// monitor list, the launcher badge and the overlay icon; and the event "window:moved" with the window's new
// outer position in physical pixels, sent to that window's page after every move.

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/resources/resources.h"

namespace murvela::plugins {

inline constexpr char kWindowMovedEvent[] = "window:moved";

shell::Plugin window_plugin(std::shared_ptr<ResourceTable> resources);

}  // namespace murvela::plugins
