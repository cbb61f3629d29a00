/*
 * Checks how pictures become BMP data URLs and how large their thumbnails are. The URL tests go
 * the long way round: they cut the prefix from the text, turn the rest back into bytes with a
 * decoder of their own and look at fixed offsets in the file, where pixels start at byte 54. The
 * height and plan tests need no pixels and compare results with tables of worked sizes. Sizes are
 * asserted before bytes are indexed, so a short result ends the test instead of reading past the
 * end.
 */
#include "native_share/thumbnail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace murvela::share {
namespace {

// Has to be cut off before decoding: decode() would take these letters for base64 digits.
constexpr std::string_view kPrefix = "data:image/bmp;base64,";

// Each character adds six bits, and a byte leaves as soon as eight are waiting. "QU" gives 16 and
// 20, twelve bits: the upper eight are 65 and four stay for the next character. Expects only
// base64 digits and a closing "=", since other characters are not reported.
std::vector<std::uint8_t> decode(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      // The cast keeps the low eight bits, so bits of bytes already written may stay above them in
      // the accumulator.
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

TEST(BmpDataUrl, WritesTheWorkedExampleHeaderAndLength) {
  const std::vector<std::uint8_t> pixels(360 * 202 * 4, 0x7F);
  const std::string url = bmp_data_url(pixels, 360, 202);
  ASSERT_EQ(url.substr(0, kPrefix.size()), kPrefix);
  // 360 * 202 * 4 + 54 = 290,934 bytes, which is 96,978 groups of three with no padding; four
  // characters for each and 22 of prefix make 387,934.
  EXPECT_EQ(url.size(), 387'934u);
  const auto file = decode(std::string_view(url).substr(kPrefix.size()));
  ASSERT_EQ(file.size(), 290'934u);
  const std::vector<std::uint8_t> header{0x42, 0x4D, 0x76, 0x70, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36,
                                         0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x68, 0x01, 0x00, 0x00,
                                         0x36, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x40, 0x70, 0x04, 0x00, 0x13, 0x0B, 0x00, 0x00, 0x13, 0x0B,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), header);
}

TEST(BmpDataUrl, PadsToFourAndCopiesEveryPixelByteUnchanged) {
  // 54 + count: remainder 0 by 3 gives no "=", 1 gives "==", 2 gives "=".
  struct Case {
    std::size_t count;
    std::string_view ending;
    std::size_t length;
  };
  // 54 bytes fill 18 groups, so 72 characters; 55 to 57 bytes need a 19th, so 76.
  for (const auto& c : {Case{0, "", 72}, Case{1, "==", 76}, Case{2, "=", 76}, Case{3, "", 76}}) {
    std::vector<std::uint8_t> pixels(c.count);
    for (std::size_t i = 0; i < c.count; ++i) pixels[i] = static_cast<std::uint8_t>(0xF0 + i);
    // The picture is called 1 x 1 whatever the count, so the sizes expected below follow the bytes
    // given, not the dimensions.
    const std::string url = bmp_data_url(pixels, 1, 1);
    const std::string_view text = std::string_view(url).substr(kPrefix.size());
    EXPECT_EQ(text.size(), c.length) << c.count;
    const auto pad = text.find('=');
    // substr() throws when started at npos, so text without padding is handled apart.
    EXPECT_EQ(pad == std::string_view::npos ? std::string_view() : text.substr(pad), c.ending) << c.count;
    const auto file = decode(text);
    ASSERT_EQ(file.size(), 54 + c.count);
    // One byte is enough to compare, as the largest size here is 57.
    EXPECT_EQ(file[2], 54 + c.count) << "the file size";
    EXPECT_EQ(file[34], c.count) << "the image size";
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.end()), pixels);
  }
  // The fourth byte of a pixel is not alpha here: whatever it holds reaches the file.
  const std::vector<std::uint8_t> pixel{1, 2, 3, 0xAB};
  const auto file = decode(std::string_view(bmp_data_url(pixel, 1, 1)).substr(kPrefix.size()));
  EXPECT_EQ(file.back(), 0xAB);
}

TEST(ThumbnailHeight, FollowsTheProportionsAtLeastTwoAndEven) {
  struct Case {
    std::uint64_t w, h, width, expected;
  };
  // 1920 x 1080 at 240 gives 135, which goes down to the even 134; 2000 x 10 gives 1.2, which is
  // raised to 2.
  for (const auto& c : {Case{1920, 1080, 240, 134}, Case{800, 600, 240, 180}, Case{100, 50, 240, 120},
                        Case{2000, 10, 240, 2}, Case{1920, 1080, 360, 202}, Case{2560, 1440, 360, 202},
                        Case{1280, 1024, 360, 288}, Case{3440, 1440, 360, 150}, Case{5120, 1440, 360, 100},
                        Case{1080, 1920, 360, 640}, Case{360, 5, 360, 4}, Case{400, 1, 360, 2}})
    EXPECT_EQ(thumbnail_height(c.w, c.h, c.width), c.expected) << c.w << "x" << c.h << " at " << c.width;
}

// Only what the thumbnail shows is read: a tall window gives its top part in a thumbnail no higher than wide,
// and a window X cannot address gives none.
TEST(WindowThumbnailPlan, ReadsOnlyWhatTheThumbnailShows) {
  using Plan = WindowThumbnailPlan;
  struct Case {
    std::int64_t w, h;
    std::optional<Plan> plan;
  };
  // Height 241 is rounded to 240 and fits, so all 241 rows are read; 242 is already even and too
  // high, so only 240 rows are. The largest side accepted is 32,767.
  for (const auto& c :
       {Case{1920, 1080, Plan{1920, 1080, 240, 134}}, Case{800, 600, Plan{800, 600, 240, 180}},
        Case{100, 50, Plan{100, 50, 240, 120}}, Case{2000, 10, Plan{2000, 10, 240, 2}},
        Case{240, 241, Plan{240, 241, 240, 240}}, Case{240, 242, Plan{240, 240, 240, 240}},
        Case{122, 30'025, Plan{122, 122, 240, 240}}, Case{20'002, 20'002, Plan{20'002, 20'002, 240, 240}},
        Case{32'767, 32'767, Plan{32'767, 32'767, 240, 240}}, Case{32'768, 100, std::nullopt},
        Case{100, 65'535, std::nullopt}, Case{0, 100, std::nullopt}, Case{100, -1, std::nullopt}})
    EXPECT_EQ(window_thumbnail_plan(c.w, c.h), c.plan) << c.w << "x" << c.h;
}

TEST(ThumbnailUrl, ScalesAnyPictureAndGivesNothingForAnEmptyOne) {
  const std::vector<std::uint8_t> red(100 * 50 * 4, 0);
  std::vector<std::uint8_t> pixels = red;
  // Sets the third byte of each four, the red one, and leaves the rest zero.
  for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = 0xFF;
  const std::string url = thumbnail_url(pixels, 100, 50, kWindowThumbnailWidth, kWindowThumbnailMaxHeight);
  const auto file = decode(std::string_view(url).substr(kPrefix.size()));
  ASSERT_EQ(file.size(), 54u + 240 * 120 * 4);
  EXPECT_GT(file[54 + 2], 0xF0) << "red";
  EXPECT_LT(file[54 + 0], 0x10) << "blue";
  EXPECT_EQ(thumbnail_url({}, 0, 0, kWindowThumbnailWidth, kWindowThumbnailMaxHeight), "");
  // A zero width gives no picture even with pixel bytes at hand.
  EXPECT_EQ(thumbnail_url(pixels, 0, 50, kWindowThumbnailWidth, kWindowThumbnailMaxHeight), "");
}

// A 1 x 300 sliver made a thumbnail 240 x 72,000 (92 MB of text, seconds of work); a taller one than the cap
// now shows its top in a thumbnail of the cap's height.
TEST(ThumbnailUrl, ASliverShowsItsTopNoHigherThanTheCap) {
  struct Case {
    // Source rows that fit under the cap at a source width of one pixel: max_height / width.
    std::uint32_t width, max_height, top_rows;
  };
  for (const Case c : {Case{kWindowThumbnailWidth, kWindowThumbnailMaxHeight, 1},
                       Case{kMonitorThumbnailWidth, kMonitorThumbnailMaxHeight, 4}}) {
    std::vector<std::uint8_t> sliver(1 * 300 * 4, 0);
    // Rows below the visible part are blue, so reading too far down would show in the thumbnail's
    // last row.
    for (std::size_t row = 0; row < 300; ++row) sliver[row * 4 + (row < c.top_rows ? 2 : 0)] = 0xFF;
    const std::string url = thumbnail_url(sliver, 1, 300, c.width, c.max_height);
    const auto file = decode(std::string_view(url).substr(kPrefix.size()));
    ASSERT_EQ(file.size(), 54u + std::size_t(c.width) * c.max_height * 4) << c.width;
    for (const std::size_t row : {std::size_t(0), std::size_t(c.max_height - 1)}) {
      const std::size_t at = 54 + row * c.width * 4;
      EXPECT_EQ(file[at + 2], 0xFF) << c.width << " row " << row << ": the top's red";
      EXPECT_EQ(file[at + 0], 0x00) << c.width << " row " << row;
    }
  }
}

TEST(ThumbnailPlan, MonitorsKeepTheirProportionsUpToFourTimesAsHighAsWide) {
  struct Case {
    std::uint64_t w, h;
    ThumbnailPlan plan;
  };
  // 360 x 1440 just fits; 1442 loses two source rows. At width 1 the cap leaves 1440 / 360 = 4
  // rows, and the 30,000,000 case would scale to 10,800,000,000 rows, more than 32 bits hold.
  for (const auto& c : {Case{1920, 1080, {1920, 1080, 360, 202}}, Case{1080, 1920, {1080, 1920, 360, 640}},
                        Case{400, 1, {400, 1, 360, 2}}, Case{360, 1440, {360, 1440, 360, 1440}},
                        Case{360, 1442, {360, 1440, 360, 1440}}, Case{1, 300, {1, 4, 360, 1440}},
                        Case{1, 30'000'000, {1, 4, 360, 1440}}})
    EXPECT_EQ(thumbnail_plan(c.w, c.h, kMonitorThumbnailWidth, kMonitorThumbnailMaxHeight), c.plan)
        << c.w << "x" << c.h;
}

}  // namespace
}  // namespace murvela::share
