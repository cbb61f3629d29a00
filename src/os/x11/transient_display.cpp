/*
 * Opens and closes short-lived Xlib connections under one process-wide mutex, so at most one
 * exists at a time.
 */
#include "os/x11/transient_display.h"

#include <X11/Xlib.h>

namespace murvela::os::x11 {
namespace {

std::mutex& turns() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::optional<TransientDisplay> TransientDisplay::open() {
  // Taken before the connection opens; if opening fails, the early return releases it.
  std::unique_lock turn(turns());
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  return TransientDisplay(std::move(turn), display);
}

TransientDisplay::TransientDisplay(std::unique_lock<std::mutex> turn, _XDisplay* display)
    : turn_(std::move(turn)), display_(display) {}

void TransientDisplay::Close::operator()(_XDisplay* display) const { XCloseDisplay(display); }

}  // namespace murvela::os::x11
