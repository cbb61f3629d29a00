#pragma once

// What the room client library is given for a screen's video encoding. With simulcast on, the library makes
// its own lower screen-share layer at a third of the top layer's frame rate, in whole frames, and divides by
// that rate: below 3 frames a second it would divide by zero and take the program down. Its top layer is
// therefore never asked for fewer than 3; the pump still pushes frames at the share's own rate, so no more
// frames than that reach the encoder.

#include <algorithm>
#include <cstdint>

#include "native_share/room/room.h"

namespace murvela::share::room {

inline constexpr double kLibraryLayerFloor = 3.0;

inline double library_max_framerate(const VideoPublishOptions& options) {
  return options.simulcast ? std::max(options.max_framerate, kLibraryLayerFloor) : options.max_framerate;
}

// The libvpx threads the library's WebRTC gives a VP8 layer of that size on a desktop machine of that many
// cores (as it counts them, see library_cores.h).
inline unsigned library_vp8_threads(std::uint32_t width, std::uint32_t height, long cores) {
  const std::uint64_t pixels = std::uint64_t(width) * height;
  if (pixels >= 1920 * 1080 && cores > 8) return 8;
  if (pixels > 1280 * 960 && cores >= 6) return 3;
  if (pixels > 640 * 480 && cores >= 3) return cores >= 6 ? 3 : 2;
  return 1;
}

}  // namespace murvela::share::room
