#pragma once

// Key combinations in the global-shortcut notation: modifiers ("CommandOrControl", "Control", "Ctrl", "Alt",
// "Option", "Shift", "Super", "Meta") and one key, joined by "+": "CommandOrControl+Shift+KeyM", "Alt+F4",
// "Ctrl+Backquote". The key is a physical key code (KeyA, Digit1, Numpad5, F13, ArrowUp…) or a single
// character.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::os::x11 {

enum Modifier : std::uint16_t {
  kShift = 1 << 0,    // ShiftMask
  kControl = 1 << 2,  // ControlMask
  kAlt = 1 << 3,      // Mod1Mask
  kSuper = 1 << 6,    // Mod4Mask
};

struct Accelerator {
  std::uint16_t modifiers = 0;  // X11 modifier mask
  std::uint32_t keysym = 0;     // X11 keysym of the key
  friend bool operator==(const Accelerator&, const Accelerator&) = default;
};

// Case does not matter for modifiers and key names; a combination without a key, with two keys or an unknown
// name is an error naming the combination.
Result<Accelerator> parse_accelerator(std::string_view text);

}  // namespace murvela::os::x11
