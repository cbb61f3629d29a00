/*
 * Turns raw bytes into a picture and asks for both thumbnail sizes; an answer that is not empty
 * must be a BMP data URL.
 */
#include "native_share/thumbnail.h"

#include <cstring>

#include "fuzz_target.h"

using namespace murvela;

// A picture's width and height (two bytes each), then its pixels, made into the picker's thumbnail.
MURVELA_FUZZ_TARGET(thumbnail) {
  if (input.size() < 4) return;
  std::uint16_t w = 0, h = 0;
  // memcpy because the input has no alignment promise; the bytes 40 01 read as 320 on a
  // little-endian machine.
  std::memcpy(&w, input.data(), 2);
  std::memcpy(&h, input.data() + 2, 2);
  const auto* pixels = reinterpret_cast<const std::uint8_t*>(input.data() + 4);
  // The length is independent of w times h, so thumbnail_url also meets pictures too short or too
  // long for their stated size.
  const std::span<const std::uint8_t> picture(pixels, input.size() - 4);
  for (const auto [width, max_height] :
       {std::pair(share::kWindowThumbnailWidth, share::kWindowThumbnailMaxHeight),
        std::pair(share::kMonitorThumbnailWidth, share::kMonitorThumbnailMaxHeight)}) {
    const std::string url = share::thumbnail_url(picture, w, h, width, max_height);
    if (!url.empty()) MURVELA_FUZZ_CHECK(url.starts_with("data:image/bmp;base64,"));
  }
  (void)share::thumbnail_height(std::max<std::uint64_t>(w, 1), std::max<std::uint64_t>(h, 1), 240);
}
