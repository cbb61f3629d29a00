#pragma once

// What the room client library is given for a screen's video encoding. With simulcast on, the library makes
// its own lower screen-share layer at a third of the top layer's frame rate, in whole frames, and divides by
// that rate: below 3 frames a second it would divide by zero and take the program down. Its top layer is
// therefore never asked for fewer than 3; the pump still pushes frames at the share's own rate, so no more
// frames than that reach the encoder.

#include <algorithm>

#include "native_share/room/room.h"

namespace murvela::share::room {

inline constexpr double kLibraryLayerFloor = 3.0;

inline double library_max_framerate(const VideoPublishOptions& options) {
  return options.simulcast ? std::max(options.max_framerate, kLibraryLayerFloor) : options.max_framerate;
}

}  // namespace murvela::share::room
