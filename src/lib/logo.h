#pragma once

#include <cstdint>
#include <span>

namespace murvela::lib {

inline constexpr int kLogoSize = 512;

// The program's logo as uncompressed RGBA rows, 512 × 512 × 4 bytes. Drawn by code, so the program carries no
// image file; the pixels are made once and kept.
std::span<const std::uint8_t> logo_rgba();

}  // namespace murvela::lib
