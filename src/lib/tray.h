#pragma once

#include <string>

#include "lib/command_bodies.h"
#include "os/x11/tray_icon.h"
#include "shell/app_handle.h"

namespace murvela::lib {

// The tray icon "main" with its two-item menu: the way back to the hidden main window and the only way to
// quit. Part of the setup hook; a failure stops start-up. Main thread.
Result<void> create_tray(shell::AppHandle& app);

// "show" brings the main window back, "quit" ends the program with code 0; other ids are ignored.
void on_tray_menu_event(shell::AppHandle& app, const std::string& item_id);
// Only the release of a left click shows the main window; the menu opens on a right click by itself.
void on_tray_icon_event(shell::AppHandle& app, const os::x11::TrayIconEvent& event);

// Sets the tooltip for the page's voice status; with no tray icon there is nothing to do.
Result<void> set_tray_status(shell::AppHandle& app, const std::string& status);

void provide_tray(CommandBodies& bodies);

}  // namespace murvela::lib
