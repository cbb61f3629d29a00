// The encoder floor of a share, for the whole-program benchmark: captures the window of the given X id, or a
// monitor's area, through the share's own capture and pump, and has libvpx encode the pushed frames as they
// come, as the room library's two VP8 layers of a share of that size and frame rate. Prints the layers, then
// "libvpx: S s of CPU for N frames in W s" (the encoders' threads only). A loaded machine can leave the
// encoder behind the pump, which then passes frames over; S is then the CPU per encoded frame times the
// pushes, as the share encodes them all.
//   build/murvela_bench_vp8_floor WINDOW|X,Y,W,H FPS SECONDS [BOXWxBOXH]
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "native_share/frame_capture.h"
#include "vp8_layers.h"

using namespace murvela;

namespace {

// Hands the pump's first frame's size to whoever waits, then every frame to the floor.
class FirstSize : public share::VideoSink {
 public:
  void capture_frame(const share::VideoFrame& frame) override {
    std::lock_guard lock(mutex_);
    if (floor_) {
      floor_->capture_frame(frame);
    } else if (!width_) {
      width_ = frame.buffer->width();
      height_ = frame.buffer->height();
      seen_.notify_all();
    }
  }
  std::pair<std::uint32_t, std::uint32_t> wait() {
    std::unique_lock lock(mutex_);
    seen_.wait(lock, [&] { return width_ != 0; });
    return {width_, height_};
  }
  void start(std::shared_ptr<bench::LiveVp8Floor> floor) {
    std::lock_guard lock(mutex_);
    floor_ = std::move(floor);
  }

 private:
  std::mutex mutex_;
  std::condition_variable seen_;
  std::uint32_t width_ = 0, height_ = 0;
  std::shared_ptr<bench::LiveVp8Floor> floor_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return 2;
  // The share's downscale box, as WxH, when it sends less than the source.
  std::uint32_t box_width = 0, box_height = 0;
  if (argc == 5 && std::sscanf(argv[4], "%ux%u", &box_width, &box_height) != 2) return 2;
  // A window's X id, or a monitor's area as X,Y,W,H.
  share::CaptureItem item = std::uint32_t(std::strtoul(argv[1], nullptr, 10));
  if (os::x11::ScreenRect area; std::sscanf(argv[1], "%" SCNd32 ",%" SCNd32 ",%" SCNd32 ",%" SCNd32 "",
                                            &area.x, &area.y, &area.width, &area.height) == 4)
    item = area;
  const auto fps = std::uint32_t(std::strtoul(argv[2], nullptr, 10));
  const int seconds = std::atoi(argv[3]);
  auto slot = std::make_shared<share::LatestFrameSlot>();
  auto counter = std::make_shared<std::atomic<std::uint32_t>>(0);
  auto capture = share::start_share_capture(
      share::build_capture_settings(item, 0, fps, {slot, counter, box_width, box_height, nullptr},
                                    share::x11_capture_support(), [](std::string_view) {}));
  if (!capture) {
    std::fprintf(stderr, "capture: %s\n", capture.error().c_str());
    return 1;
  }
  auto sink = std::make_shared<FirstSize>();
  share::FramePump pump({sink, std::make_shared<std::atomic<bool>>(false), slot,
                         std::make_shared<std::atomic<std::uint32_t>>(0), share::frame_period(fps)});
  const auto [width, height] = sink->wait();
  auto floor = std::make_shared<bench::LiveVp8Floor>(bench::library_layers(width, height, fps));
  std::printf("layers: %s\n", floor->describe().c_str());
  const auto start = std::chrono::steady_clock::now();
  sink->start(floor);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  pump.stop();
  floor->stop();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  (void)(*capture)->stop();
  const auto encoded = floor->layers().front()->frames();
  const double per_push =
      encoded ? floor->cpu_seconds() * double(floor->pushes()) / double(encoded) : floor->cpu_seconds();
  std::printf("encoded: %llu of %llu pushes in %.2f s of CPU (%llu passed over while it was busy)\n",
              static_cast<unsigned long long>(encoded), static_cast<unsigned long long>(floor->pushes()),
              floor->cpu_seconds(), static_cast<unsigned long long>(floor->dropped()));
  std::printf("libvpx: %.2f s of CPU for %llu frames in %.1f s\n", per_push,
              static_cast<unsigned long long>(floor->pushes()), wall);
  return 0;
}
