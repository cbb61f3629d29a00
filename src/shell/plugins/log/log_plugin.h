#pragma once

// The log's face to the page; the log itself is base/log.h.

#include <cstdint>

#include "base/log.h"
#include "base/result.h"
#include "shell/plugin.h"

namespace murvela::log {

// The page's level numbers: 1 trace, 2 debug, 3 info, 4 warn, 5 error.
Result<Level> level_from_page(std::int64_t number);

// The log plugin: starts the log in the app's log folder when set up; "log" writes the page's lines (target
// "webview"), dropped below the level like native ones.
shell::Plugin log_plugin(Settings settings);

}  // namespace murvela::log
