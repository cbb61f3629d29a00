#pragma once

#include <memory>
#include <mutex>
#include <optional>

struct _XDisplay;

namespace murvela::os::x11 {

// A short-lived Xlib connection of the program's own, for a query on any thread. libXext keeps, per
// extension, an unlocked cache of the connection it last looked up, and closing a connection frees that
// entry: an extension call on one thread (XRandR's monitor list) could read it while another thread closes
// its own connection. So these connections take turns, from open to close.
class TransientDisplay {
 public:
  // None when the display cannot be reached.
  static std::optional<TransientDisplay> open();

  _XDisplay* get() const { return display_.get(); }

 private:
  struct Close {
    void operator()(_XDisplay* display) const;
  };
  TransientDisplay(std::unique_lock<std::mutex> turn, _XDisplay* display);

  // Declared first, so it is let go after the connection is closed.
  std::unique_lock<std::mutex> turn_;
  std::unique_ptr<_XDisplay, Close> display_;
};

}  // namespace murvela::os::x11
