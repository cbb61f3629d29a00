/*
 * Converts a requested window size or position to logical pixels. Values are first brought to
 * physical pixels and checked against the limit there, then divided by the screen's scale and
 * rounded. Sizes are also kept at 1 or more and within the desktop; positions are not clamped.
 */
#include "shell/plugins/window/window_geometry.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/json.h"
#include "shell/args.h"

namespace murvela::plugins {
namespace {

// Whole numbers print without a decimal part, as in 40000. NaN, infinity and huge values fail the
// first test, so the integer cast does not see them.
std::string number_text(double value) {
  if (std::abs(value) < 1e15 && value == std::trunc(value))
    return std::to_string(static_cast<long long>(value));
  return Json(value).dump();
}

// The value in physical pixels when it lies within [low, high], else the argument error for the key.
Result<double> physical(std::string_view function, std::string_view key, double value, double low,
                        double high, std::string_view what, const WindowSpace& space) {
  const double pixels = value * space.to_physical;
  // The finite test is needed because NaN passes both range comparisons. A logical 20000 at scale
  // 2 becomes 40000 and is refused; the message quotes the 20000 the page sent.
  if (!std::isfinite(pixels) || pixels < low || pixels > high)
    return make_error(shell::argument_error(function, key,
                                            "invalid value: `" + number_text(value) + "`, expected " +
                                                std::string(what) + " from " + number_text(low) + " to " +
                                                number_text(high) + " physical pixels"));
  return pixels;
}

int logical_of(double pixels, const WindowSpace& space) {
  // A scale of zero or less counts as 1, which avoids dividing by zero.
  return static_cast<int>(std::lround(pixels / (space.scale > 0 ? space.scale : 1)));
}

}  // namespace

Result<LogicalSize> window_size(std::string_view function, double width, double height,
                                const WindowSpace& space) {
  auto w = physical(function, "width", width, 1, kMaxWindowCoordinate, "a window width", space);
  if (!w) return w.take_error();
  auto h = physical(function, "height", height, 1, kMaxWindowCoordinate, "a window height", space);
  if (!h) return h.take_error();
  // A small size can round to nothing: 1 physical pixel at scale 3 gives 0, raised to 1 here.
  LogicalSize size{std::max(1, logical_of(*w, space)), std::max(1, logical_of(*h, space))};
  if (space.desktop_width > 0) size.width = std::min(size.width, space.desktop_width);
  if (space.desktop_height > 0) size.height = std::min(size.height, space.desktop_height);
  return size;
}

Result<LogicalPoint> window_position(std::string_view function, double x, double y,
                                     const WindowSpace& space) {
  // The lower bound is -32768, one further from zero than the upper, as in a signed 16-bit number.
  auto px =
      physical(function, "x", x, -kMaxWindowCoordinate - 1, kMaxWindowCoordinate, "a window position", space);
  if (!px) return px.take_error();
  auto py =
      physical(function, "y", y, -kMaxWindowCoordinate - 1, kMaxWindowCoordinate, "a window position", space);
  if (!py) return py.take_error();
  return LogicalPoint{logical_of(*px, space), logical_of(*py, space)};
}

}  // namespace murvela::plugins
