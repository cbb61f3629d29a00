// The capture lists on a real X server with windows of a separate client.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "native_share/capture_lists.h"
#include "native_share/thumbnail.h"
#include "plugins/xvfb.h"
#include "share/x_helper_client.h"

// Last: its macros would clash with the test framework's names.
#include <X11/Xlib.h>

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

// The pixel bytes of a thumbnail's picture (after the 54 of the header).
std::vector<std::uint8_t> picture_bytes(const std::string& url) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> bytes;
  std::uint32_t n = 0;
  int bits = 0;
  for (const char c : std::string_view(url).substr(std::string_view("data:image/bmp;base64,").size())) {
    if (c == '=') break;
    n = (n << 6) | static_cast<std::uint32_t>(alphabet.find(c));
    if ((bits += 6) >= 8) bytes.push_back(static_cast<std::uint8_t>(n >> (bits -= 8)));
  }
  return bytes.size() > 54 ? std::vector<std::uint8_t>(bytes.begin() + 54, bytes.end()) : bytes;
}

TEST(X11Display, MonitorPicturesScaledByTheServerLookLikeTheOnesScaledHere) {
  // Not 16:9, and split in two monitors, so the second one's picture starts away from the screen's corner.
  PrivateXvfb x("1280x1024x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  HelperClient helper({"Fundo|1280|1024|202020|", "Vermelha|500|400|ff0000|", "Verde|300|300|00ff00|"});
  ASSERT_EQ(helper.ids().size(), 3u);
  ASSERT_TRUE(helper.command("move 0 0 0"));
  ASSERT_TRUE(helper.command("move 1 100 150"));
  ASSERT_TRUE(helper.command("move 2 900 500"));
  ASSERT_TRUE(helper.command("monitors 2"));

  const auto display = x11_display();
  auto by_server = display;
  by_server.grab_screen = [](const os::x11::ScreenRect&) { return std::optional<os::x11::Image>(); };
  auto here = display;
  here.grab_screen_scaled = nullptr;
  const auto scaled = monitor_previews(by_server);
  const auto reference = monitor_previews(here);
  const auto listed = display.monitors();
  ASSERT_TRUE(listed) << listed.error();
  // The server may list the whole screen as a monitor of its own too.
  ASSERT_GE(listed->size(), 2u);
  ASSERT_EQ(scaled.size(), listed->size());
  ASSERT_EQ(reference.size(), listed->size());
  for (std::size_t m = 0; m < listed->size(); ++m) {
    const auto got = picture_bytes(scaled[m]);
    const auto want = picture_bytes(reference[m]);
    // 640 x 1024 as 360 x 576.
    const auto& rect = (*listed)[m].rect;
    if (rect.width == 640) {
      EXPECT_EQ(want.size(), 360u * 576u * 4u);
    }
    ASSERT_EQ(want.size(), 360u * thumbnail_height(rect.width, rect.height, 360) * 4u) << "monitor " << m;
    ASSERT_EQ(got.size(), want.size()) << "monitor " << m;
    // The same picture but for a pixel's width of blur along the edges of the windows.
    std::size_t apart = 0;
    for (std::size_t i = 0; i < got.size(); i += 4)
      for (std::size_t k = 0; k < 3; ++k)
        if (std::abs(int(got[i + k]) - int(want[i + k])) > 40) {
          ++apart;
          break;
        }
    EXPECT_LT(apart, got.size() / 4 / 50) << "monitor " << m;
  }
  EXPECT_EQ(monitor_previews(display), scaled);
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

// The blue, green and red of a thumbnail's pixel.
std::array<int, 3> pixel_at(const std::string& url, std::size_t x, std::size_t y, std::size_t width = 240) {
  const auto bytes = picture_bytes(url);
  const std::size_t at = (y * width + x) * 4;
  if (bytes.size() < at + 4) return {-1, -1, -1};
  return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

bool is_red(std::array<int, 3> bgr) { return bgr[0] < 10 && bgr[1] < 10 && bgr[2] > 245; }

// A compositing manager of the test's own, once it has taken the display's compositing selection.
struct Compositor {
  pid_t pid = -1;
  explicit Compositor(const std::string& display) {
    pid = fork();
    if (pid == 0) {
      ::setenv("DISPLAY", display.c_str(), 1);
      execlp("xcompmgr", "xcompmgr", static_cast<char*>(nullptr));
      _exit(127);
    }
    Display* d = XOpenDisplay(display.c_str());
    const Atom selection = XInternAtom(d, "_NET_WM_CM_S0", False);
    for (int i = 0; i < 2000 && XGetSelectionOwner(d, selection) == None; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    running = XGetSelectionOwner(d, selection) != None;
    XCloseDisplay(d);
  }
  ~Compositor() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  bool running = false;
};

// A covered window's thumbnail shows the window itself, with a compositing manager and without one; a tall
// window gives its top in a thumbnail no higher than wide.
TEST(X11Display, ThumbnailsShowTheWindowsOwnContentEvenCovered) {
  PrivateXvfb x("1280x1024x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  HelperClient helper({"Vermelha|400|300|ff0000|", "Verde|400|300|00ff00|", "Alta|122|30025|ff0000|"});
  ASSERT_EQ(helper.ids().size(), 3u);
  // The green window lies right over the red one, and the tall one under both.
  ASSERT_TRUE(helper.command("move 1 40 30"));
  const auto display = x11_display();
  const auto hwnd = [&](std::size_t i) { return std::to_string(helper.ids()[i]); };

  const auto check = [&](const char* how) {
    SCOPED_TRACE(how);
    const auto previews = window_previews(display, {hwnd(0), hwnd(2)});
    ASSERT_EQ(previews.size(), 2u);
    ASSERT_EQ(previews[0].size(),
              std::string("data:image/bmp;base64,").size() + 4 * ((54 + 960 * 180 + 2) / 3));
    for (const auto& [px, py] : {std::pair{2, 2}, std::pair{120, 90}, std::pair{237, 177}})
      EXPECT_TRUE(is_red(pixel_at(previews[0], px, py))) << px << "," << py;
    ASSERT_EQ(previews[1].size(),
              std::string("data:image/bmp;base64,").size() + 4 * ((54 + 960 * 240 + 2) / 3));
    EXPECT_TRUE(is_red(pixel_at(previews[1], 120, 120)));
  };
  check("without a compositing manager");
  Compositor compositor(x.name());
  if (!compositor.running) GTEST_SKIP() << "no compositing manager here";
  check("with a compositing manager");
}

}  // namespace
}  // namespace murvela::share
