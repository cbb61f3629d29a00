// Capture of a helper client's window under Xvfb, through the conversion and the pump, into a fake video
// source.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "native_share/frame_capture.h"
#include "native_share/frame_pump.h"
#include "plugins/xvfb.h"
#include "share/x_helper_client.h"

namespace murvela::share {
namespace {

using namespace std::chrono_literals;

class FakeVideoSource : public VideoSink {
 public:
  void capture_frame(const VideoFrame& frame) override {
    std::lock_guard lock(mutex_);
    frames_.push_back(frame.buffer);
    times_.push_back(std::chrono::steady_clock::now());
  }
  // Waits (generously) for a pushed frame that passes the test, and returns it.
  template <typename Test>
  I420Ref wait_for(Test test, std::chrono::seconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::size_t seen = 0;
    while (std::chrono::steady_clock::now() < until) {
      {
        std::lock_guard lock(mutex_);
        for (; seen < frames_.size(); ++seen)
          if (test(*frames_[seen])) return frames_[seen];
      }
      std::this_thread::sleep_for(5ms);
    }
    return nullptr;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }
  std::pair<std::size_t, std::chrono::nanoseconds> span() {
    std::lock_guard lock(mutex_);
    return {frames_.size(), frames_.empty() ? 0ns : times_.back() - times_.front()};
  }

 private:
  std::mutex mutex_;
  std::vector<I420Ref> frames_;
  std::vector<std::chrono::steady_clock::time_point> times_;
};

template <typename Condition>
bool eventually(Condition condition) {
  const auto until = std::chrono::steady_clock::now() + 20s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

std::uint8_t luma_at(const I420Buffer& f, std::uint32_t x, std::uint32_t y) {
  return f.y()[y * f.stride_y() + x];
}

TEST(ScreenCapture, AWindowIsCapturedCoveredWithItsCursorFollowsResizesAndOutlivesItsWindow) {
  PrivateXvfb x("640x480x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  // The target at (40, 30), 201 x 151, dark blue; a red window over most of it.
  HelperClient helper({"Alvo|201|151|202080|cursor", "Cima|300|300|c00000|"});
  ASSERT_EQ(helper.ids().size(), 2u);

  auto slot = std::make_shared<LatestFrameSlot>();
  auto captured = std::make_shared<std::atomic<std::uint32_t>>(0);
  const auto settings = build_capture_settings(helper.ids()[0], 60, 30, {slot, captured, 160, 120});
  EXPECT_EQ(settings.cursor, true);
  auto capture = start_share_capture(settings);
  ASSERT_TRUE(capture) << capture.error();

  auto source = std::make_shared<FakeVideoSource>();
  auto pushed = std::make_shared<std::atomic<std::uint32_t>>(0);
  auto pump = std::make_unique<FramePump>(
      FramePumpParams{source, std::make_shared<std::atomic<bool>>(false), slot, pushed, frame_period(30)});

  // Scaled into the box, the window's own colour where another window covers it.
  const auto first =
      source->wait_for([](const I420Buffer& f) { return f.width() == 160 && f.height() == 120; });
  ASSERT_NE(first, nullptr);
  const int blue = luma_at(*first, 120, 95);
  EXPECT_NEAR(luma_at(*first, 8, 8), blue, 2);
  EXPECT_LT(blue, 60);

  // The cursor, a white square, drawn where the pointer is.
  ASSERT_TRUE(helper.command("warp 50 35"));  // (10, 5) in the window, where it is not covered
  EXPECT_NE(source->wait_for([](const I420Buffer& f) {
    return f.width() == 160 && luma_at(f, 12, 8) > 200 && luma_at(f, 24, 20) < 60;
  }),
            nullptr);

  // Smaller than the box now: its own even size.
  ASSERT_TRUE(helper.command("resize 0 101 81"));
  EXPECT_NE(source->wait_for([](const I420Buffer& f) { return f.width() == 100 && f.height() == 80; }),
            nullptr);

  // The pump never pushes faster than the frame rate.
  const auto [pushes, elapsed] = source->span();
  EXPECT_LE(double(pushes - 1), std::chrono::duration<double>(elapsed).count() * 30 + 1);

  ASSERT_TRUE(helper.command("destroy 0"));
  ASSERT_TRUE(eventually([&] { return (*capture)->ended(); }));
  const auto counted = captured->load();
  const auto before = source->count();
  EXPECT_TRUE(eventually([&] { return source->count() > before + 5; }));  // the last frame, again and again
  EXPECT_EQ(captured->load(), counted);
  EXPECT_TRUE((*capture)->stop().ok());  // a window that went away is no error
  pump.reset();
}

// A screen that gives no refresh rate is read at the share's own rate, not at an assumed 60 Hz: the frames of
// a picture that changes every 10 ms come no closer than the share's period.
TEST(ScreenCapture, WithoutARefreshRateTheCaptureFollowsTheShareRate) {
  PrivateXvfb x("640x480x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  HelperClient helper({"Pisca|640|480|000000|animate"});
  auto slot = std::make_shared<LatestFrameSlot>();
  auto captured = std::make_shared<std::atomic<std::uint32_t>>(0);
  constexpr std::uint32_t kFps = 10;
  auto capture = start_share_capture(
      build_capture_settings(os::x11::ScreenRect{0, 0, 640, 480}, 0, kFps, {slot, captured}));
  ASSERT_TRUE(capture) << capture.error();
  ASSERT_TRUE(eventually([&] { return captured->load() >= 1; }));
  const auto first = std::chrono::steady_clock::now();
  const std::uint32_t from = captured->load();
  ASSERT_TRUE(eventually([&] { return captured->load() >= from + 10; }));
  const auto took = std::chrono::steady_clock::now() - first;
  // Ten frames at 10 a second take at least about 0.9 s however loaded the machine (never less).
  EXPECT_GE(took, 850ms) << captured->load() - from << " frames";
  (void)(*capture)->stop();
}

TEST(ScreenCapture, TheSecondMonitorIsReadAtItsPlaceOnTheScreen) {
  PrivateXvfb x("1280x480x24");
  ::setenv("DISPLAY", x.name().c_str(), 1);
  // A green window filling the right one of two monitors side by side.
  HelperClient helper({"Direita|640|480|00c000|"});
  ASSERT_TRUE(helper.command("monitors 2"));
  ASSERT_TRUE(helper.command("move 0 640 0"));
  const auto listed = os::x11::monitors();
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_GE(listed->size(), 2u);
  ASSERT_EQ((*listed)[1].rect.x, 640);

  auto slot = std::make_shared<LatestFrameSlot>();
  auto captured = std::make_shared<std::atomic<std::uint32_t>>(0);
  const auto settings = build_capture_settings((*listed)[1].rect, 60, 60, {slot, captured, 320, 240});
  auto capture = start_share_capture(settings);
  ASSERT_TRUE(capture) << capture.error();
  I420Ref frame;
  ASSERT_TRUE(eventually([&] {
    frame = slot->take();
    return frame && luma_at(*frame, 10, 10) > 100;
  }));
  EXPECT_EQ(frame->width(), 320u);
  EXPECT_EQ(frame->height(), 240u);
  EXPECT_NEAR(luma_at(*frame, 300, 200), luma_at(*frame, 10, 10), 2);

  auto outside =
      build_capture_settings(os::x11::ScreenRect{1280, 0, 640, 480}, 60, 60, {slot, captured, 0, 0});
  EXPECT_FALSE(start_share_capture(outside).ok());
  EXPECT_FALSE(
      start_share_capture(build_capture_settings(std::uint32_t{0x7FFFFF}, 60, 60, {slot, captured, 0, 0}))
          .ok());
}

}  // namespace
}  // namespace murvela::share
