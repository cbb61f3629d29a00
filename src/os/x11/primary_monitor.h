#pragma once

#include <optional>

namespace murvela::os::x11 {

// What the companion windows are placed from: the monitor's full width (not its work area) in physical pixels
// and its scale factor (its DPI over 96).
struct MonitorMetrics {
  double physical_width = 0;
  double scale_factor = 1;
};

// The monitor that holds the screen point (0, 0), else the one the X server calls primary; none when the
// display cannot be reached or reports no monitor. Any thread: it uses an X connection of its own.
std::optional<MonitorMetrics> primary_monitor();

}  // namespace murvela::os::x11
