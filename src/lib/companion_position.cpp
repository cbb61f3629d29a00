#include "lib/companion_position.h"

#include <algorithm>

namespace murvela::lib {

double companion_x(const os::x11::MonitorMetrics& monitor, double window_width) {
  const double scale = monitor.scale_factor > 0 ? monitor.scale_factor : 1;
  return std::max(0.0, monitor.physical_width / scale - window_width - kCompanionMargin);
}

double companion_x_beside_call_widget(const os::x11::MonitorMetrics& monitor, double window_width) {
  return companion_x(monitor, window_width + kCompanionMargin + kCallWidgetWidth);
}

}  // namespace murvela::lib
