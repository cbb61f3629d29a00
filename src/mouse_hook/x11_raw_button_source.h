#pragma once

#include <memory>

#include "mouse_hook/button_source.h"

namespace murvela::mouse_hook {

// Button presses of the whole screen from the X server's XInput2 raw events, on an X connection of the hook
// thread's own. Raw events reach every client that asks for them whichever window has the focus or holds a
// grab, and asking for them takes nothing away from the other clients.
std::unique_ptr<ButtonSource> make_x11_raw_button_source();

}  // namespace murvela::mouse_hook
