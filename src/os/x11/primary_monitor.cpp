/*
 * Picks one monitor through XRandR and pairs its width with a scale taken from the X resource
 * string. Position is tried first and the primary flag second, and the monitor list and the scale
 * are read over the same short-lived connection.
 */
#include "os/x11/primary_monitor.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <memory>

#include "os/x11/transient_display.h"

namespace murvela::os::x11 {
namespace {

// The scale Qt applies on X11 too: the desktop's Xft.dpi over 96, or 1 when it sets none.
double scale_factor(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) return 1;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return 1;
  double scale = 1;
  char* type = nullptr;
  XrmValue value;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
    // The value points into the database, so it is parsed before the database is destroyed. 144
    // gives 1.5; text that is not a number reads as 0 and leaves the scale at 1.
    const double dpi = std::atof(value.addr);
    if (dpi > 0) scale = dpi / 96.0;
  }
  XrmDestroyDatabase(database);
  return scale;
}

}  // namespace

std::optional<MonitorMetrics> primary_monitor() {
  auto display = TransientDisplay::open();
  if (!display) return std::nullopt;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display->get(), DefaultRootWindow(display->get()), True, &count);
  if (monitors == nullptr) return std::nullopt;
  const XRRMonitorInfo* chosen = nullptr;
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    // Right and bottom edges are exclusive: a monitor at x = -1920, 1920 wide, ends at 0 and does
    // not hold the point.
    if (m.x <= 0 && m.y <= 0 && m.x + m.width > 0 && m.y + m.height > 0) chosen = &m;
  }
  for (int i = 0; i < count && chosen == nullptr; ++i) {
    if (monitors[i].primary) chosen = &monitors[i];
  }
  std::optional<MonitorMetrics> metrics;
  if (chosen != nullptr)
    metrics = MonitorMetrics{static_cast<double>(chosen->width), scale_factor(display->get())};
  // chosen points into this array, so the metrics are filled in before it is freed.
  XRRFreeMonitors(monitors);
  return metrics;
}

}  // namespace murvela::os::x11
