#pragma once

#include "lib/command_bodies.h"
#include "shell/app_handle.h"

namespace murvela::lib {

// The command body: forwards side-button presses anywhere on the screen to every page as
// "global-mouse-button" while on. The first call with true starts the hook and waits up to 2 s for its
// installation; answers whether it is installed. Main thread.
bool set_mouse_hook(shell::AppHandle& app, bool on);

// Ends the hook's threads while the application still stands; after the event loop, before the application
// goes.
void stop_mouse_hook();

void provide_mouse_hook(CommandBodies& bodies);

}  // namespace murvela::lib
