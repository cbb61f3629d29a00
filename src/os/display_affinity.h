#pragma once

#include <cstdint>

namespace murvela::os {

// Capture protection of a window. X11 has no way to keep other programs from capturing a window, so this
// layer keeps the state per window; the program's own screen capture leaves protected windows out.
bool set_display_affinity(std::uint64_t window, bool exclude_from_capture);
bool is_excluded_from_capture(std::uint64_t window);

}  // namespace murvela::os
