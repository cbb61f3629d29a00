// Times the picker's thumbnails on a private 1920x1080 X server: monitor_previews, and window_previews of ten
// 800x600 windows of a helper client. Prints the median and the slowest of each over the runs.
//   build/murvela_bench_share_previews [runs]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "native_share/capture_lists.h"
#include "native_share/thumbnail.h"
#include "plugins/xvfb.h"

using namespace murvela;

namespace {

// Each measurement is a closure handed to report, which times every call on the steady clock and
// prints one row. Before the first one, main points DISPLAY at the private server, forks the
// helper, which inherits that setting, and polls until ten windows are listed, so start-up stays
// out of the figures.
template <typename Body>
void report(const char* what, int runs, Body body) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  // For an even count this takes the upper middle value: 20 runs read index 10, the eleventh
  // smallest. Both reads need at least one run, hence main's clamp.
  std::printf("%-34s median %7.2f ms   max %7.2f ms   (%d runs)\n", what, ms[ms.size() / 2], ms.back(), runs);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  PrivateXvfb x("1920x1080x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  // The parent holds the write end while it measures. The child closes its own copy, so that the
  // parent's close ends the helper's standard input.
  int to_child[2];
  if (::pipe(to_child) != 0) return 1;
  if (::fork() == 0) {
    ::dup2(to_child[0], 0);
    ::close(to_child[1]);
    if (FILE* null = std::fopen("/dev/null", "w")) ::dup2(fileno(null), 1);
    std::vector<std::string> specs;
    for (int i = 0; i < 10; ++i) specs.push_back("Janela " + std::to_string(i) + "|800|600|336699|");
    std::vector<char*> args{const_cast<char*>(MURVELA_X_TEST_WINDOWS)};
    // Pointers are taken only once specs is complete: growing the vector moves its strings, and
    // short ones keep their characters inside themselves.
    for (auto& s : specs) args.push_back(s.data());
    args.push_back(nullptr);
    ::execv(MURVELA_X_TEST_WINDOWS, args.data());
    ::_exit(127);
  }
  ::close(to_child[0]);

  auto display = share::x11_display();
  display.own_pid = 0xFFFFFFFF;  // the helper is this program's child: count it as another program
  std::vector<std::string> hwnds;
  for (int tries = 0; tries < 200 && hwnds.size() < 10; ++tries) {
    // Starting each try from empty keeps a window from counting twice. The 200 tries sleep about
    // ten seconds in all.
    hwnds.clear();
    if (auto listed = share::list_windows(display))
      for (const auto& w : *listed) hwnds.push_back(w.hwnd);
    if (hwnds.size() < 10) ::usleep(50'000);
  }
  if (hwnds.size() < 10) {
    std::fprintf(stderr, "the helper's windows did not appear\n");
    return 1;
  }
  report("monitor_previews (1920x1080)", runs, [&] { (void)share::monitor_previews(display); });
  report("  a whole-screen read (the fallback)", runs, [&] {
    (void)display.grab_screen({0, 0, 1920, 1080});
  });
  const std::vector<std::uint8_t> screen(1920 * 1080 * 4, 0x55);
  report("  of it, scaling and encoding", runs, [&] {
    (void)share::thumbnail_url(screen, 1920, 1080, share::kMonitorThumbnailWidth,
                               share::kMonitorThumbnailMaxHeight);
  });
  report("  of it, the monitor list", runs, [&] { (void)display.monitors(); });
  report("window_previews (10 x 800x600)", runs, [&] { (void)share::window_previews(display, hwnds); });
  report("list_windows (10)", runs, [&] { (void)share::list_windows(display); });
  ::close(to_child[1]);
  return 0;
}
