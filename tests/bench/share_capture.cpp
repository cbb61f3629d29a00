// A share's video path on a private 1920x1080 X server whose whole screen changes every 10 ms: monitor
// capture, conversion to I420 and the pump, for a while at each frame rate, with libvpx encoding the pushed
// frames as they come as the room library's two VP8 layers (vp8_layers.h); then the same captured frames
// through a plain copy instead of the conversion, and no encoder. Prints the CPU share of one core of the
// path (capture and pump) and of libvpx, the time each frame took on the capture thread, and the share's
// cost (its path and the encoder) over the encoder's alone.
//   build/murvela_bench_share_capture [seconds per run, 30 when not given]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "native_share/frame_capture.h"
#include "native_share/frame_pump.h"
#include "plugins/xvfb.h"
#include "vp8_layers.h"

using namespace murvela;
using namespace std::chrono;

namespace {

// Times each frame through another handler.
class Timed : public os::x11::FrameHandler {
 public:
  Timed(std::unique_ptr<os::x11::FrameHandler> inner, std::shared_ptr<std::vector<double>> ms)
      : inner_(std::move(inner)), ms_(std::move(ms)) {}
  Result<void> on_frame_arrived(os::x11::CaptureFrame& frame) override {
    const auto start = steady_clock::now();
    auto result = inner_->on_frame_arrived(frame);
    ms_->push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    return result;
  }

 private:
  std::unique_ptr<os::x11::FrameHandler> inner_;
  std::shared_ptr<std::vector<double>> ms_;
};

// Takes the pushes and does nothing with them.
class Discard : public share::VideoSink {
 public:
  void capture_frame(const share::VideoFrame&) override {}
};

// Reads the frame and copies its pixels, the floor any conversion is held against.
class PlainCopy : public os::x11::FrameHandler {
 public:
  Result<void> on_frame_arrived(os::x11::CaptureFrame& frame) override {
    auto pixels = frame.read_pixels();
    if (!pixels) return pixels.take_error();
    copy_.resize(std::size_t(frame.width()) * frame.height() * 4);
    for (std::uint32_t y = 0; y < frame.height(); ++y)
      std::memcpy(copy_.data() + std::size_t(y) * frame.width() * 4, pixels->data + y * pixels->row_pitch,
                  std::size_t(frame.width()) * 4);
    return {};
  }

 private:
  std::vector<std::uint8_t> copy_;
};

void run(const char* what, std::uint32_t fps, bool convert, int seconds) {
  auto slot = std::make_shared<share::LatestFrameSlot>();
  auto captured = std::make_shared<std::atomic<std::uint32_t>>(0);
  auto pushed = std::make_shared<std::atomic<std::uint32_t>>(0);
  const auto settings =
      share::build_capture_settings(os::x11::ScreenRect{0, 0, 1920, 1080}, 60, fps, {slot, captured, 0, 0});
  auto ms = std::make_shared<std::vector<double>>();
  ms->reserve(std::size_t(seconds) * 70);
  const os::x11::CaptureRequest request{settings.item,       settings.cursor,
                                        settings.border,     settings.min_update_interval,
                                        settings.refresh_hz, settings.fps};
  // The copy hands the pump nothing of its own: give it a frame to repeat, so both runs push alike.
  if (!convert) slot->put(std::make_shared<share::I420Buffer>(1920, 1080));
  const double cpu_before = bench::process_cpu_seconds();
  const auto start = steady_clock::now();
  auto capture = os::x11::start_capture(request, [&]() -> std::unique_ptr<os::x11::FrameHandler> {
    if (convert)
      return std::make_unique<Timed>(std::make_unique<share::ShareCaptureHandler>(settings.flags), ms);
    return std::make_unique<Timed>(std::make_unique<PlainCopy>(), ms);
  });
  if (!capture) {
    std::fprintf(stderr, "capture: %s\n", capture.error().c_str());
    std::exit(1);
  }
  std::shared_ptr<share::VideoSink> sink = std::make_shared<Discard>();
  std::shared_ptr<bench::LiveVp8Floor> floor;
  if (convert) sink = floor = std::make_shared<bench::LiveVp8Floor>(bench::library_layers(1920, 1080, fps));
  {
    share::FramePump pump(
        {sink, std::make_shared<std::atomic<bool>>(false), slot, pushed, share::frame_period(fps)});
    std::this_thread::sleep_for(seconds * 1s);
  }
  if (floor) floor->stop();
  (void)(*capture)->stop();
  const double wall = duration<double>(steady_clock::now() - start).count();
  const double measured = floor ? floor->cpu_seconds() : 0;
  const double path = bench::process_cpu_seconds() - cpu_before - measured;
  // Frames the encoder passed over while it was behind are counted at the cost of those it encoded.
  const std::uint64_t encoded = floor ? floor->layers().front()->frames() : 0;
  const double encode = encoded ? measured * double(floor->pushes()) / double(encoded) : measured;
  std::sort(ms->begin(), ms->end());
  const double median = ms->empty() ? 0 : (*ms)[ms->size() / 2];
  const double p95 = ms->empty() ? 0 : (*ms)[ms->size() * 95 / 100];
  std::printf(
      "%-28s %3u fps  captured %5.1f/s  pushed %5.1f/s  CPU %5.1f %% of a core  frame median %6.2f ms  p95 "
      "%6.2f ms\n",
      what, fps, double(ms->size()) / wall, double(pushed->load()) / wall, 100 * path / wall, median, p95);
  if (encode > 0)
    std::printf(
        "%-28s %3u fps  libvpx CPU %5.1f %% of a core  encoded %5.1f/s  share (path + libvpx) / libvpx %.2f  "
        "[%s]\n",
        "  libvpx, the same frames", fps, 100 * encode / wall,
        double(floor->layers().front()->frames()) / wall, (path + encode) / encode,
        floor->describe().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
  PrivateXvfb x("1920x1080x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  int to_child[2], from_child[2];
  if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return 1;
  if (::fork() == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::close(to_child[1]);
    ::close(from_child[0]);
    char spec[] = "Tela|1920|1080|000000|override animate";
    char* args[] = {const_cast<char*>(MURVELA_X_TEST_WINDOWS), spec, nullptr};
    ::execv(MURVELA_X_TEST_WINDOWS, args);
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  const auto line = [&] {
    char c;
    while (::read(from_child[0], &c, 1) == 1 && c != '\n') {
    }
  };
  line();
  const char move[] = "move 0 0 0\n";
  if (::write(to_child[1], move, sizeof move - 1) != sizeof move - 1) return 1;
  line();
  for (const std::uint32_t fps : {30u, 60u}) {
    run("capture + I420 + pump", fps, true, seconds);
    run("capture + plain copy + pump", fps, false, seconds);
  }
  ::close(to_child[1]);
  return 0;
}
