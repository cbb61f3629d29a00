#pragma once

#include "lib/command_bodies.h"

namespace murvela::lib {

// Native screen sharing's six commands over the X display the program runs on.
void provide_native_share(CommandBodies& bodies);

}  // namespace murvela::lib
