/*
 * Places a window in logical pixels: 3840 physical at scale 2, width 300, gives 1920 - 300 - 16 =
 * 1604.
 */
#include "lib/companion_position.h"

#include <algorithm>

namespace murvela::lib {

double companion_x(const os::x11::MonitorMetrics& monitor, double window_width) {
  const double scale = monitor.scale_factor > 0 ? monitor.scale_factor : 1;
  return std::max(0.0, monitor.physical_width / scale - window_width - kCompanionMargin);
}

}  // namespace murvela::lib
