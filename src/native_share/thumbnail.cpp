/*
 * Scales 32-bit pixels to a thumbnail and returns it as text that an image element can load
 * directly. thumbnail_url checks its input, asks thumbnail_plan which top part to read and at what
 * size, lets libyuv scale that part and hands the result to bmp_data_url, which puts a header
 * before it and encodes both as Base64. window_thumbnail_plan applies the same arithmetic with the
 * limits for windows, without touching pixels.
 */
#include "native_share/thumbnail.h"

#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace murvela::share {
namespace {

constexpr std::string_view kPrefix = "data:image/bmp;base64,";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kHeaderSize = 54;

// Least significant byte first, as BMP stores its numbers, whatever the machine's own byte order.
void put16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::string bmp_data_url(std::span<const std::uint8_t> pixels, std::int32_t width, std::int32_t height) {
  const std::size_t size = pixels.size() + kHeaderSize;
  std::vector<std::uint8_t> file(size);
  std::uint8_t* h = file.data();
  h[0] = 'B';
  h[1] = 'M';
  put32(h + 2, static_cast<std::uint32_t>(size));
  put32(h + 10, kHeaderSize);
  put32(h + 14, 40);
  put32(h + 18, static_cast<std::uint32_t>(width));
  // A negative height marks the rows as top-down. Widening first keeps the negation of the
  // smallest 32-bit value from overflowing.
  put32(h + 22, static_cast<std::uint32_t>(-static_cast<std::int64_t>(height)));
  put16(h + 26, 1);
  // At 32 bits a pixel every row is a multiple of four bytes, so BMP's row padding never arises.
  put16(h + 28, 32);
  put32(h + 34, static_cast<std::uint32_t>(pixels.size()));
  put32(h + 38, 2835);
  put32(h + 42, 2835);
  if (!pixels.empty()) std::memcpy(h + kHeaderSize, pixels.data(), pixels.size());

  // Filled with '=' so that the padding is already in place: one pixel makes 58 bytes and 80
  // characters, where the last byte writes two characters and leaves two '='.
  std::string text(kPrefix.size() + 4 * ((size + 2) / 3), '=');
  std::memcpy(text.data(), kPrefix.data(), kPrefix.size());
  char* out = text.data() + kPrefix.size();
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t n = (std::uint32_t(file[i]) << 16) | (std::uint32_t(file[i + 1]) << 8) | file[i + 2];
    *out++ = kAlphabet[(n >> 18) & 63];
    *out++ = kAlphabet[(n >> 12) & 63];
    *out++ = kAlphabet[(n >> 6) & 63];
    *out++ = kAlphabet[n & 63];
  }
  if (i < size) {
    const bool two = i + 1 < size;
    const std::uint32_t n = (std::uint32_t(file[i]) << 16) | (two ? std::uint32_t(file[i + 1]) << 8 : 0);
    *out++ = kAlphabet[(n >> 18) & 63];
    *out++ = kAlphabet[(n >> 12) & 63];
    if (two) *out++ = kAlphabet[(n >> 6) & 63];
  }
  return text;
}

// Truncates, then clears the lowest bit: 1920 x 1080 at width 240 gives 135, then 134. A w of 0
// would divide by zero.
std::uint64_t thumbnail_height(std::uint64_t w, std::uint64_t h, std::uint64_t width) {
  const std::uint64_t t = h * width / w;
  return t < 3 ? 2 : t & ~std::uint64_t{1};
}

ThumbnailPlan thumbnail_plan(std::uint64_t w, std::uint64_t h, std::uint32_t width,
                             std::uint32_t max_height) {
  ThumbnailPlan plan{std::uint32_t(std::min<std::uint64_t>(w, UINT32_MAX)),
                     std::uint32_t(std::min<std::uint64_t>(h, UINT32_MAX)), width,
                     std::uint32_t(std::min<std::uint64_t>(thumbnail_height(w, h, width), UINT32_MAX))};
  // A 1000 x 5000 picture at width 240 with a cap of 240 would be 1200 high, so its top 1000 rows
  // are read and scaled to 240 x 240.
  if (plan.height > max_height) {
    plan.height = max_height;
    // The top part whose proportion is the thumbnail's.
    plan.part_height =
        std::uint32_t(std::min<std::uint64_t>(h, std::max<std::uint64_t>(1, w * max_height / width)));
  }
  return plan;
}

std::optional<WindowThumbnailPlan> window_thumbnail_plan(std::int64_t w, std::int64_t h) {
  constexpr std::int64_t kLargestSide = 32767;  // X's coordinates are 16-bit signed
  if (w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide) return std::nullopt;
  return thumbnail_plan(std::uint64_t(w), std::uint64_t(h), kWindowThumbnailWidth, kWindowThumbnailMaxHeight);
}

std::string thumbnail_url(std::span<const std::uint8_t> pixels, std::int32_t w, std::int32_t h,
                          std::uint32_t width, std::uint32_t max_height) {
  // Rows must be packed at w * 4 bytes with no gap between them. The product is taken in size_t
  // because it could overflow a 32-bit int.
  if (w <= 0 || h <= 0 || width == 0 || pixels.size() < std::size_t(w) * std::size_t(h) * 4) return {};
  const ThumbnailPlan plan = thumbnail_plan(std::uint64_t(w), std::uint64_t(h), width, max_height);
  const std::uint64_t bytes = std::uint64_t(plan.width) * 4 * plan.height;
  // The byte count is a signed 32-bit number in the picture's header.
  if (bytes > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return {};
  std::vector<std::uint8_t> scaled(bytes);
  // Rows run top-down, so the top part is the picture's first rows.
  if (libyuv::ARGBScale(pixels.data(), w * 4, w, int(plan.part_height), scaled.data(), int(plan.width) * 4,
                        int(plan.width), int(plan.height), libyuv::kFilterBox) != 0)
    return {};
  return bmp_data_url(scaled, std::int32_t(plan.width), std::int32_t(plan.height));
}

}  // namespace murvela::share
