#pragma once

#include <cstdint>
#include <optional>

namespace murvela::mouse_hook {

// The page's own number for a mouse button: 3 is the back side button, 4 the forward one.
using GlobalMouseButton = std::uint8_t;

inline constexpr GlobalMouseButton kBackButton = 3;
inline constexpr GlobalMouseButton kForwardButton = 4;

// X11 numbers the side buttons 8 (back) and 9 (forward); every other button, the wheel included, is none of
// ours.
std::optional<GlobalMouseButton> page_button_for_x11(unsigned x11_button);

}  // namespace murvela::mouse_hook
