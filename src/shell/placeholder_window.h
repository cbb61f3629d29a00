#pragma once

#include <QString>

namespace murvela::shell {

// The built-in page the program shows until the real front end is served.
QString placeholder_page_html();

// Opens the main window with the built-in page and runs the event loop.
int run_placeholder_window(int argc, char** argv);

}  // namespace murvela::shell
