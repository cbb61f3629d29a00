#pragma once

#include "os/x11/primary_monitor.h"

namespace murvela::lib {

// Companion windows float at the top right of the primary monitor, 16 logical pixels from its right edge.
inline constexpr double kCompanionMargin = 16;

// The window's x in logical pixels: the monitor's full width over its scale factor, less the window's width
// and the margin, and never left of the screen.
double companion_x(const os::x11::MonitorMetrics& monitor, double window_width);

}  // namespace murvela::lib
