#pragma once

// Global key combinations on X11: xcb_grab_key on the root window, on a connection of our own read through a
// QSocketNotifier. Detectable auto-repeat is turned on for this connection only (on Qt's connection it would
// break the page's key repeat), and a combination is reported pressed once until it is released.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/result.h"
#include "os/x11/accelerator.h"

class QSocketNotifier;
struct _XDisplay;

namespace murvela::os::x11 {

class ShortcutGrabber {
 public:
  using Handler = std::function<void(bool pressed)>;

  // Connects to the display (DISPLAY when null).
  static Result<std::unique_ptr<ShortcutGrabber>> open(const char* display_name = nullptr);
  ~ShortcutGrabber();
  ShortcutGrabber(const ShortcutGrabber&) = delete;
  ShortcutGrabber& operator=(const ShortcutGrabber&) = delete;

  // Grabs the combination for the whole desktop; one another program holds is refused as taken. The text is
  // the combination as the page wrote it and names it from then on.
  Result<void> grab(const std::string& text, Handler handler);
  void ungrab(const std::string& text);
  bool is_grabbed(const std::string& text) const;

 private:
  ShortcutGrabber(_XDisplay* display, std::uint32_t root);
  void read_events();

  struct Grab {
    std::uint8_t keycode = 0;
    std::uint16_t modifiers = 0;
    Handler handler;
    bool held = false;
  };

  _XDisplay* display_;
  std::uint32_t root_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::map<std::string, Grab> grabs_;
};

}  // namespace murvela::os::x11
