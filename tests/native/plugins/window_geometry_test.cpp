/*
 * Checks how requested window sizes and positions become logical pixels. A request is first
 * measured in physical pixels against the range X can hold and refused with a message if it is
 * outside; an accepted size is then clamped to the desktop, while a position is not.
 */
#include "shell/plugins/window/window_geometry.h"

#include <gtest/gtest.h>

using namespace murvela::plugins;

namespace {

// A 2560 × 1440 desktop at 150 %: 1707 × 960 logical pixels.
constexpr WindowSpace kPhysical{1, 1.5, 1707, 960};
// The first number turns a request into physical pixels and the second divides those into logical
// ones: 300 becomes 300 * 1 / 1.5 = 200 in kPhysical, while 64 stays 64 here.
constexpr WindowSpace kLogical{1.5, 1.5, 1707, 960};

}  // namespace

TEST(WindowGeometry, SizesAreRefusedPastWhatXHoldsAndClampedToTheDesktop) {
  struct Case {
    double width, height;
    WindowSpace space;
    LogicalSize expected;  // {0, 0}: refused
    const char* error;
  };
  // When both sides are out of range the width is the one named. 32767 is still accepted, and its
  // 21845 logical pixels are then clamped to 1707 x 960.
  const Case cases[] = {
      {64, 120, kLogical, {64, 120}, nullptr},
      {300, 360, kPhysical, {200, 240}, nullptr},
      {5000, 700, kLogical, {1707, 700}, nullptr},  // wider than every screen: the desktop's width
      {32767, 32767, kPhysical, {1707, 960}, nullptr},
      {40'000,
       40'000,
       kPhysical,
       {},
       "invalid args `width` for command `set_size`: invalid value: `40000`, expected a window width from 1 "
       "to 32767 physical pixels"},
      {40'000, 40'000, {1, 1, 0, 0}, {}, "`width`"},  // also with no desktop to clamp to
      {22'000, 600, kLogical, {}, "`width`"},         // 33,000 physical pixels
      {600, 65'536, kPhysical, {}, "`height` for command `set_size`: invalid value: `65536`"},
      {1e92, 1e92, kPhysical, {}, "invalid value: `1e+92`"},
      {0, 600, kPhysical, {}, "invalid value: `0`, expected a window width from 1"},
      {600, -5, kPhysical, {}, "`height`"},
  };
  for (const auto& c : cases) {
    const auto size = window_size("set_size", c.width, c.height, c.space);
    if (!c.error) {
      ASSERT_TRUE(size.ok()) << c.width << "x" << c.height << ": " << size.error();
      EXPECT_EQ(*size, c.expected) << c.width << "x" << c.height;
    } else {
      ASSERT_FALSE(size.ok()) << c.width << "x" << c.height;
      // A substring match lets a case give just the telling part of the message.
      EXPECT_NE(size.error().find(c.error), std::string::npos) << size.error();
    }
  }
}

TEST(WindowGeometry, PositionsAreRefusedPastWhatXHolds) {
  // 1626 / 1.5 is 1084, and -40 / 1.5 is -26.67, which rounds to -27.
  EXPECT_EQ(*window_position("set_position", 1626, -40, kPhysical), (LogicalPoint{1084, -27}));
  EXPECT_EQ(*window_position("set_position", -32768, 32767, {1, 1, 0, 0}), (LogicalPoint{-32768, 32767}));
  // Values like 1e92 must be compared as doubles, since converting them to an integer first would
  // be undefined.
  for (const auto& [x, y] : {std::pair{40'000.0, 0.0}, {0.0, -40'000.0}, {1e92, 1e92}, {-1e300, 0.0}}) {
    const auto point = window_position("set_position", x, y, kPhysical);
    ASSERT_FALSE(point.ok()) << x << "," << y;
    EXPECT_TRUE(point.error().starts_with("invalid args `")) << point.error();
    EXPECT_NE(point.error().find("expected a window position from -32768 to 32767 physical pixels"),
              std::string::npos)
        << point.error();
  }
  EXPECT_FALSE(window_position("set_position", 22'000, 0, kLogical).ok());
}
