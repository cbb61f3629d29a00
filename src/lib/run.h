#pragma once

#include <string>
#include <vector>

#include "shell/app_handle.h"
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

// Closing the main window hides it; every other window closes for real.
void hide_main_window_on_close(shell::Window& window, shell::WindowEvent& event);

}  // namespace murvela::lib
