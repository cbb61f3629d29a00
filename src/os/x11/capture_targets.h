#pragma once

// What screen sharing can capture on the X display: the monitors (RandR), the top-level windows (the window
// manager's client list, else the root's children) and their pixels. Each call opens a connection of its own,
// so any thread may call; requests that fail on one window fail only that window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace murvela::os::x11 {

struct ScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

struct MonitorRecord {
  // From the monitor's EDID (its name descriptor); empty when it has none.
  std::string name;
  ScreenRect rect;
  // The current mode's size; 0 when the monitor has no active output.
  std::uint32_t mode_width = 0;
  std::uint32_t mode_height = 0;
  // Hz, rounded; 0 when the mode gives no timing.
  std::uint32_t refresh_hz = 0;
};

struct TopLevelWindow {
  std::uint32_t id = 0;
  // The title's bytes as the window holds them (_NET_WM_NAME, else WM_NAME), not checked as UTF-8.
  std::string title;
  // _NET_WM_PID; 0 when the window names none.
  std::uint32_t pid = 0;
  bool viewable = false;
  bool override_redirect = false;
  // A window type other than normal or dialog (toolbar, menu, utility, dock, splash...).
  bool tool = false;
  // The outer size: the window and the frame the window manager draws around it.
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// 32-bit pixels, rows from the top, each pixel blue, green, red and a fourth byte.
struct Image {
  std::vector<std::uint8_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The monitors in RandR's order; an error when the display cannot be reached.
Result<std::vector<MonitorRecord>> monitors();

// The top-level windows from the top of the stack down; an error when the display cannot be reached.
Result<std::vector<TopLevelWindow>> windows();

// Where the window lies on the screen (its own area, without the frame); none when it cannot be read.
std::optional<ScreenRect> window_rect(std::uint32_t id);

// A part of the screen; none when it cannot be read.
std::optional<Image> grab_screen(const ScreenRect& rect);

// The size a picture is scaled down to.
struct ScaledSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The largest window side the X protocol can address in a read (its coordinates are 16-bit signed).
inline constexpr std::int32_t kLargestWindowSide = 32767;

// A part of the window's own content (in its own coordinates), whether covered or off the screen: read from
// its off-screen pixmap, which a compositing manager keeps, else which the window is redirected into for the
// read (waiting a moment for the window to paint it). Scaled down by the server to `size` when that is no
// larger than the part, so only the small picture crosses the socket; otherwise the part at its own size.
// None when it cannot be read.
std::optional<Image> grab_window_part(std::uint32_t id, const ScreenRect& part, const ScaledSize& size);

// As grab_screen, scaled by the server (RENDER, a box filter) to the given size, so only the small
// picture crosses the socket. None when the server cannot: no RENDER, a size it refuses, or an area not
// wholly on the screen.
std::optional<Image> grab_screen_scaled(const ScreenRect& rect, const ScaledSize& size);

}  // namespace murvela::os::x11
