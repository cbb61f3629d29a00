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
// A window's thumbnail is at most as high as it is wide; a taller window shows its top.
inline constexpr std::uint32_t kWindowThumbnailMaxHeight = kWindowThumbnailWidth;
inline constexpr std::uint32_t kMonitorThumbnailWidth = 360;
// A portrait monitor's thumbnail is higher than wide (1080 x 1920 gives 360 x 640); no monitor is four times
// as high as wide, so past that a picture shows its top, and a sliver of a picture never makes a thumbnail of
// tens of megabytes.
inline constexpr std::uint32_t kMonitorThumbnailMaxHeight = 4 * kMonitorThumbnailWidth;

// Pixels top-down, each blue, green, red and a fourth byte copied as it is. Nothing is checked: the header
// records the width, height and byte count it is given.
std::string bmp_data_url(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height);

// The height of a thumbnail `width` wide of a w x h picture (both above 0): in proportion, at least 2 and
// even.
std::uint64_t thumbnail_height(std::uint64_t w, std::uint64_t h, std::uint64_t width);

// What a thumbnail is made of: the part of the picture read, from its top left, and the size it is scaled to.
// In proportion, as thumbnail_height gives it; a picture too tall for the cap gives its top part in the
// thumbnail's proportion.
struct ThumbnailPlan {
  std::uint32_t part_width = 0;
  std::uint32_t part_height = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const ThumbnailPlan&) const = default;
};
using WindowThumbnailPlan = ThumbnailPlan;
// A w x h picture (both above 0) `width` wide, no higher than max_height.
ThumbnailPlan thumbnail_plan(std::uint64_t w, std::uint64_t h, std::uint32_t width, std::uint32_t max_height);
// None for a window of no size or one past what X can address.
std::optional<WindowThumbnailPlan> window_thumbnail_plan(std::int64_t w, std::int64_t h);

// A picture as a thumbnail `width` wide and at most max_height high (its top part when taller), box-filtered,
// as its data URL; empty when the picture is empty.
std::string thumbnail_url(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                          std::uint32_t width, std::uint32_t max_height);

}  // namespace murvela::share
