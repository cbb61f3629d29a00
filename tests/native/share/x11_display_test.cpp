// The capture lists on a real X server with windows of a separate client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <sstream>

#include "native_share/capture_lists.h"
#include "plugins/xvfb.h"
#include "share/x_helper_client.h"

namespace murvela::share {
namespace {

std::array<int, 3> first_pixel(const std::string& url) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string_view text =
      std::string_view(url).substr(std::string_view("data:image/bmp;base64,").size());
  if (text.size() < 76) return {-1, -1, -1};
  std::uint32_t n = 0;
  for (std::size_t i = 72; i < 76; ++i) n = (n << 6) | static_cast<std::uint32_t>(alphabet.find(text[i]));
  return {int(n >> 16) & 255, int(n >> 8) & 255, int(n) & 255};
}

TEST(X11Display, ListsTheWindowsOfAnotherClientWithTheirPicturesAndTheMonitor) {
  PrivateXvfb x("1920x1080x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  HelperClient helper({"Vermelha|400|300|ff0000|", "Verde ✓|300|200|00ff00|",
                       "Ferramenta|300|200|0000ff|tool", "Menu|300|200|0000ff|override",
                       "Escondida|300|200|0000ff|unmapped", "Sem pid|300|200|0000ff|nopid",
                       "Pequena|119|200|0000ff|", "   |300|200|0000ff|"});
  ASSERT_EQ(helper.ids().size(), 8u);
  const auto display = x11_display();

  auto windows = list_windows(display);
  ASSERT_TRUE(windows) << windows.error();
  ASSERT_EQ(windows->size(), 2u);
  // The last window mapped is on top.
  EXPECT_EQ((*windows)[0].title, "Verde ✓");
  EXPECT_EQ((*windows)[0].hwnd, std::to_string(helper.ids()[1]));
  EXPECT_EQ((*windows)[1].title, "Vermelha");
  EXPECT_EQ((*windows)[1].app, "murvela_x_test_windows") << "the whole name, not the kernel's 15 characters";
  EXPECT_EQ(std::tie((*windows)[1].width, (*windows)[1].height), std::make_tuple(400u, 300u));

  const auto previews =
      window_previews(display, {(*windows)[1].hwnd, (*windows)[0].hwnd, std::to_string(helper.ids()[2])});
  ASSERT_EQ(previews.size(), 3u);
  EXPECT_EQ(previews[2], "") << "a tool window is not drawn";
  // The first pixel of each picture in its own colour: blue, green, red (the bytes after the 54 of the
  // header).
  // (The box filter may round a full channel down a little.)
  const auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(got[i] - want[i]) > 4) return false;
    return true;
  };
  EXPECT_TRUE(near(first_pixel(previews[0]), {0, 0, 255}));
  EXPECT_TRUE(near(first_pixel(previews[1]), {0, 255, 0}));

  auto monitors = list_monitors(display);
  ASSERT_TRUE(monitors) << monitors.error();
  ASSERT_EQ(monitors->size(), 1u);
  EXPECT_EQ((*monitors)[0].index, 1u);
  EXPECT_EQ(std::tie((*monitors)[0].width, (*monitors)[0].height), std::make_tuple(1920u, 1080u));
  const auto screens = monitor_previews(display);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].size(),
            std::string("data:image/bmp;base64,").size() + 4 * ((54 + 1440 * 202 + 2) / 3));
}

}  // namespace
}  // namespace murvela::share
