#pragma once

#include "native_share/share_channels.h"

namespace murvela::lib {

// Native screen sharing owns the record; start-up registers it before any plugin.
using share::NativeShareState;

}  // namespace murvela::lib
