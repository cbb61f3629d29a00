#pragma once

// The pictures of the share picker: 32-bit pixel rows as an uncompressed BMP behind "data:image/bmp;base64,",
// and the size they are scaled to.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace murvela::share {

inline constexpr std::uint32_t kWindowThumbnailWidth = 240;
inline constexpr std::uint32_t kMonitorThumbnailWidth = 360;

// Pixels top-down, each blue, green, red and a fourth byte copied as it is. Nothing is checked: the header
// records the width, height and byte count it is given.
std::string bmp_data_url(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height);

// The height of a thumbnail `width` wide of a w x h picture (both above 0): in proportion, at least 2 and
// even.
std::uint64_t thumbnail_height(std::uint64_t w, std::uint64_t h, std::uint64_t width);

// A picture as a thumbnail `width` wide, box-filtered, as its data URL; empty when the picture is empty or
// the thumbnail would not fit a 32-bit byte count.
std::string thumbnail_url(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                          std::uint32_t width);

}  // namespace murvela::share
