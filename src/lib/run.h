#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app_handle.h"
#include "shell/invocation.h"
#include "shell/plugin.h"
#include "shell/window.h"

namespace murvela::lib {

// The whole life of the process: returns the exit code when the event loop has ended.
int run(int argc, char** argv);

// The program's plugins in their fixed order of registration.
std::vector<shell::Plugin> program_plugins();

// Shows, un-minimises and focuses the main window, in that order; errors and a missing window are ignored.
void show_main_window(shell::AppHandle& app);

// A second copy of the program was started: bring the main window forward.
void on_second_instance(shell::AppHandle& app, const std::vector<std::string>& arguments,
                        const std::string& working_folder);

// Closing the main window hides it while the desktop shows a tray icon, the way back to it; on a desktop with
// no tray it ends the program through `quit`, cleanly, instead of leaving it running out of reach. Every
// other window closes for real.
shell::WindowEventHandler close_main_window_handler(std::function<bool()> tray_shown,
                                                    std::function<void()> quit);

}  // namespace murvela::lib
