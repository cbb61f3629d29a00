/*
 * Translates X11 button numbers for the page: 8 becomes 3, 9 becomes 4.
 */
#include "mouse_hook/button_map.h"

namespace murvela::mouse_hook {

std::optional<GlobalMouseButton> page_button_for_x11(unsigned x11_button) {
  switch (x11_button) {
    case 8:
      return kBackButton;
    case 9:
      return kForwardButton;
    default:
      return std::nullopt;
  }
}

}  // namespace murvela::mouse_hook
