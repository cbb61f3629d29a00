#pragma once

// Sizes and positions a page asks for its window, checked against what X and the web engine can hold: X keeps
// window coordinates in 16 bits, and the engine's picture of a window far larger than every screen takes
// gigabytes (a 40,000 × 40,000 window ended the engine).

#include <string_view>

#include "base/result.h"

namespace murvela::plugins {

// X11's limit for a window's size and position, in physical pixels.
inline constexpr double kMaxWindowCoordinate = 32767;

// How a request is read: the values' unit as a factor to physical pixels (1 for "physical", the scale for
// "logical"), the screen's scale (physical pixels per logical one) and the whole desktop in logical pixels
// (0 when unknown: no clamp).
struct WindowSpace {
  double to_physical = 1;
  double scale = 1;
  int desktop_width = 0, desktop_height = 0;
};

struct LogicalPoint {
  int x = 0, y = 0;
  friend bool operator==(const LogicalPoint&, const LogicalPoint&) = default;
};

struct LogicalSize {
  int width = 0, height = 0;
  friend bool operator==(const LogicalSize&, const LogicalSize&) = default;
};

// The size in logical pixels: above 0 and within X's limit, or the argument error naming the key; a size
// larger than the desktop is clamped to it.
Result<LogicalSize> window_size(std::string_view function, double width, double height,
                                const WindowSpace& space);

// The position in logical pixels: within X's limit either way from the origin, or the argument error.
Result<LogicalPoint> window_position(std::string_view function, double x, double y, const WindowSpace& space);

}  // namespace murvela::plugins
