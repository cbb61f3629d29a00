/*
 * Pushes the newest captured frame, or a repeat of the last one, to a video sink once per period.
 * The thread loop waits on a PumpClock, moves its deadline forward, takes from the slot and
 * pushes; nothing is pushed before a first frame arrives. FramePump owns the thread and shares the
 * stop flag with it.
 */
#include "native_share/frame_pump.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>

#include "native_share/thread_name.h"

namespace murvela::share {
namespace {

class SteadyClock : public PumpClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::nanoseconds duration) override {
    // Relative and restarted with what is left after a signal, so it never ends early.
    timespec left{static_cast<time_t>(duration.count() / 1'000'000'000),
                  static_cast<long>(duration.count() % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
    }
  }
  void pause() override {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }
};

constexpr std::chrono::nanoseconds kSpinStretch{1'500'000};

}  // namespace

PumpClock& steady_pump_clock() {
  static SteadyClock clock;
  return clock;
}

std::chrono::nanoseconds frame_period(std::uint32_t fps) {
  // 30 fps gives 33,333,333 ns; 0 counts as 1, which avoids a division by zero.
  return std::chrono::nanoseconds(std::llround(1e9 / static_cast<double>(std::max<std::uint32_t>(fps, 1))));
}

void sleep_until_precise(PumpClock::time_point deadline, PumpClock& clock) {
  const auto now = clock.now();
  if (deadline > now + kSpinStretch) clock.sleep_for((deadline - now) - kSpinStretch);
  while (clock.now() < deadline) clock.pause();
}

void frame_pump_thread(FramePumpParams params, PumpClock& clock) {
  auto deadline = clock.now();
  std::optional<VideoFrame> last_frame;
  while (!params.pump_stop->load()) {
    sleep_until_precise(deadline, clock);
    deadline += params.frame_period;
    // With a 33 ms period, a wake 50 ms late leaves the new deadline 17 ms behind, so the grid
    // restarts from now.
    if (const auto now = clock.now(); deadline < now) deadline = now + params.frame_period;
    if (I420Ref taken = params.frame_slot->take()) last_frame = VideoFrame{std::move(taken), 0, 0};
    if (last_frame) {
      params.video_source->capture_frame(*last_frame);
      params.pushed_frames->fetch_add(1);
    }
  }
}

// stop_ copies the flag's pointer before params is moved into the thread.
FramePump::FramePump(FramePumpParams params) : stop_(params.pump_stop) {
  thread_ = std::thread([p = std::move(params)]() mutable {
    name_this_thread("native-share-pump");
    frame_pump_thread(std::move(p));
  });
}

// A second call, such as the destructor's, finds nothing to join.
void FramePump::stop() {
  stop_->store(true);
  if (thread_.joinable()) thread_.join();
}

}  // namespace murvela::share
