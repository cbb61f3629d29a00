#pragma once

#include "app_context.h"

namespace murvela::config {

// The 32 × 32 window icon: an accent-orange disc with a dark cat face, antialiased, transparent corners.
const WindowIcon& default_window_icon();

}  // namespace murvela::config
