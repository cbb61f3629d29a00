#pragma once

#include <functional>

#include "base/result.h"

namespace murvela::mouse_hook {

// Where the hook thread learns of button presses anywhere on the screen, whichever window has the focus. It
// only observes: the presses still reach the focused application.
class ButtonSource {
 public:
  using OnPress = std::function<void(unsigned x11_button)>;

  virtual ~ButtonSource() = default;

  // Subscribes to the presses; the error is the platform's own text.
  virtual Result<void> install() = 0;
  // Calls on_press for every press until stop(); runs on the hook thread.
  virtual void pump(const OnPress& on_press) = 0;
  // Any thread, also before pump() began: makes pump() return.
  virtual void stop() = 0;
};

}  // namespace murvela::mouse_hook
