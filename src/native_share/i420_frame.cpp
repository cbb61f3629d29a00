/*
 * Allocates one block for all planes: 5 by 3 pixels take 15 + 2 * 3 * 2 = 27 bytes.
 */
#include "native_share/i420_frame.h"

namespace murvela::share {

I420Buffer::I420Buffer(std::uint32_t width, std::uint32_t height)
    : width_(width),
      height_(height),
      data_(new std::uint8_t[std::size_t(width) * height +
                             2 * std::size_t((width + 1) / 2) * ((height + 1) / 2)]) {}

}  // namespace murvela::share
