#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace murvela::os::x11 {

// Reports when a top-level X window becomes fully covered by other windows and when some of it shows again,
// so a covered window can rest like a minimised one. Under a compositing manager the server never reports a
// window as covered, and nothing is reported then. Main thread; nothing without an X11 display.
class OcclusionWatch {
 public:
  OcclusionWatch(std::uint64_t window_id, std::function<void(bool covered)> on_change);
  ~OcclusionWatch();
  OcclusionWatch(const OcclusionWatch&) = delete;
  OcclusionWatch& operator=(const OcclusionWatch&) = delete;

 private:
  struct Filter;
  std::unique_ptr<Filter> filter_;
};

}  // namespace murvela::os::x11
