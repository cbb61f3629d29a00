#pragma once

#include <cstdint>

namespace murvela::os::x11 {

// Asks the window manager to keep the window out of the taskbar and the pager. Qt's Tool hint does not do it,
// and the manager reads the state when the window is mapped: call before every show. Main thread; nothing
// without an X11 display.
void set_skip_taskbar_state(std::uint64_t window_id);

}  // namespace murvela::os::x11
