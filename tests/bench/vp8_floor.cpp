// The encoder floor of a window share, for the whole-program benchmark: captures the window of the given X id
// through the share's own capture and pump for a while, then has libvpx encode the frames the pump pushed as
// a VP8 share's two layers. Prints "libvpx: S s of CPU for N frames in W s".
//   build/murvela_bench_vp8_floor WINDOW FPS SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "native_share/frame_capture.h"
#include "vp8_layers.h"

using namespace murvela;

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto window = std::uint32_t(std::strtoul(argv[1], nullptr, 10));
  const auto fps = std::uint32_t(std::strtoul(argv[2], nullptr, 10));
  const int seconds = std::atoi(argv[3]);
  auto slot = std::make_shared<share::LatestFrameSlot>();
  auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
  auto capture = share::start_share_capture(share::build_capture_settings(
      window, 0, fps, {slot, counter, 0, 0}, share::x11_capture_support(), [](std::string_view) {}));
  if (!capture) {
    std::fprintf(stderr, "capture: %s\n", capture.error().c_str());
    return 1;
  }
  auto sink = std::make_shared<bench::KeptFrames>();
  const auto start = std::chrono::steady_clock::now();
  {
    share::FramePump pump(
        {sink, std::make_shared<std::atomic<bool>>(false), slot, counter, share::frame_period(fps)});
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
  }
  (void)(*capture)->stop();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double encode = bench::encode_seconds(*sink, fps);
  std::printf("libvpx: %.2f s of CPU for %llu frames in %.1f s\n", encode,
              static_cast<unsigned long long>(sink->pushes), wall);
  return 0;
}
