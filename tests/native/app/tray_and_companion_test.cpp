/*
 * Checks the tray's tooltip text, the logo's pixels and the horizontal place of the companion
 * windows. These are plain functions of their arguments, so no app or window is needed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/companion_position.h"
#include "lib/logo.h"
#include "lib/tray_status.h"

namespace murvela::lib {
namespace {

// Another case, a trailing space or an empty word falls back to the bare name.
TEST(TrayTooltip, FollowsTheStatusWordExactly) {
  struct Case {
    const char* status;
    const char* tooltip;
  };
  const Case cases[] = {{"muted", "Murvela — mudo"}, {"connected", "Murvela — em sala"},
                        {"idle", "Murvela"},         {"Muted", "Murvela"},
                        {"muted ", "Murvela"},       {"", "Murvela"}};
  for (const Case& c : cases) EXPECT_EQ(tray_tooltip(c.status), c.tooltip) << '"' << c.status << '"';
}

TEST(TrayLogo, IsAnOpaqueTileOnATransparentSquareOfTheRightSize) {
  const auto pixels = logo_rgba();
  // 1,048,576 bytes are 512 × 512 pixels of four bytes each, alpha last.
  ASSERT_EQ(pixels.size(), 1'048'576u);
  auto alpha = [&](int x, int y) { return pixels[(static_cast<std::size_t>(y) * kLogoSize + x) * 4 + 3]; };
  EXPECT_EQ(alpha(0, 0), 0);  // rounded corner
  EXPECT_EQ(alpha(kLogoSize / 2, kLogoSize / 2), 255);
  // Equal pointers show that both calls hand out the same buffer.
  EXPECT_EQ(logo_rgba().data(), pixels.data());  // drawn once
}

TEST(CompanionPosition, TopRightOfThePrimaryMonitorInLogicalPixels) {
  struct Case {
    double physical_width, scale, window_width, x;
  };
  // The place is width / scale - window - 16, and not below 0. 1920 at 1.25 is 1536 logical
  // pixels, less 300 and 16 gives 1220; 600 at 2 would give -16, so 0.
  const Case cases[] = {
      {2560, 1.5, 64, 2560 / 1.5 - 64 - 16},    // call widget at 150 %: about 1626.67
      {2560, 1.5, 300, 2560 / 1.5 - 300 - 16},  // overlay and party widget: about 1390.67
      {1920, 1, 64, 1840},
      {1920, 1.25, 300, 1220},
      {316, 1, 300, 0},  // exactly fills: the left edge
      {300, 1, 300, 0},  // too narrow: never off the screen
      {600, 2, 300, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(companion_x({c.physical_width, c.scale}, c.window_width), c.x, 1e-9)
        << c.physical_width << " px at " << c.scale << " for " << c.window_width;
  }
}

}  // namespace
}  // namespace murvela::lib
