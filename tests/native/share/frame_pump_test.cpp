/*
 * Drives frame_pump_thread on the calling thread with a fake clock that advances just in sleep_for
 * and pause, so push times compare exactly to the nanosecond. The recording sink stamps each frame
 * with that clock. Hooks on the clock and the sink let a test put a frame or set pump_stop at a
 * chosen sleep or push; a run on the test's own thread returns only once such a hook has set the
 * flag. The last test instead gives the pump a thread of its own and the real clock.
 */
#include "native_share/frame_pump.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace murvela::share {
namespace {

using namespace std::chrono_literals;
using Clock = PumpClock;

// Time moves only when the pump sleeps (by the duration, plus any lateness a test plants) or spins (1 us a
// pause).
class FakeClock : public PumpClock {
 public:
  time_point now() override { return t; }
  void sleep_for(std::chrono::nanoseconds d) override {
    sleeps.push_back(d);
    t += d;
    // The sleep was recorded just above, so size() is its own number. The hook runs after time has
    // moved, which makes it act like something that happened during the sleep.
    if (auto late = lateness.find(sleeps.size()); late != lateness.end()) t += late->second;
    if (on_sleep) on_sleep(sleeps.size());
  }
  void pause() override {
    ++pauses;
    t += 1us;
  }
  time_point t{std::chrono::seconds(1000)};
  std::vector<std::chrono::nanoseconds> sleeps;
  std::map<std::size_t, std::chrono::nanoseconds> lateness;  // by the sleep's number, from 1
  std::function<void(std::size_t)> on_sleep;
  long pauses = 0;
};

class RecordingSink : public VideoSink {
 public:
  explicit RecordingSink(FakeClock& clock) : clock_(clock) {}
  void capture_frame(const VideoFrame& frame) override {
    times.push_back(clock_.now());
    frames.push_back(frame);
    if (after_push) after_push(frames.size());
  }
  std::vector<Clock::time_point> times;
  std::vector<VideoFrame> frames;
  std::function<void(std::size_t)> after_push;

 private:
  FakeClock& clock_;
};

// The member order matters: the sink keeps a reference to the clock, params holds the sink, and
// start copies the clock's time, so each must be initialised after the one it uses.
struct Pump {
  explicit Pump(std::uint32_t fps)
      : sink(std::make_shared<RecordingSink>(clock)),
        params{sink, std::make_shared<std::atomic<bool>>(false), std::make_shared<LatestFrameSlot>(),
               std::make_shared<std::atomic<std::uint32_t>>(0), frame_period(fps)},
        start(clock.t) {}
  // Runs the pump on this thread until `pushes` frames went out.
  void run_until(std::size_t pushes) {
    // Runs inside capture_frame, so the flag is set before the pump goes on from push number
    // `pushes` and no further one follows.
    sink->after_push = [this, pushes](std::size_t n) {
      if (n >= pushes) params.pump_stop->store(true);
    };
    frame_pump_thread(params, clock);
  }
  std::chrono::nanoseconds at(std::size_t push) const { return sink->times.at(push) - start; }

  FakeClock clock;
  std::shared_ptr<RecordingSink> sink;
  FramePumpParams params;
  Clock::time_point start;
};

I420Ref frame(std::uint32_t w = 2, std::uint32_t h = 2) { return std::make_shared<I420Buffer>(w, h); }

TEST(FramePump, PeriodsFromTheFrameRate) {
  // Periods round to the nearest nanosecond: 1e9 / 15 = 66,666,666.67 goes up to 66,666,667, while
  // 1e9 / 30 goes down to 33,333,333. A rate of 0 counts as 1 instead of dividing by zero.
  const std::pair<std::uint32_t, long long> cases[] = {
      {0, 1'000'000'000}, {1, 1'000'000'000}, {15, 66'666'667}, {24, 41'666'667}, {30, 33'333'333},
      {50, 20'000'000},   {60, 16'666'667},   {120, 8'333'333}, {144, 6'944'444}};
  for (const auto& [fps, ns] : cases) EXPECT_EQ(frame_period(fps).count(), ns) << fps << " fps";
}

TEST(FramePump, FirstPushAtOnceThenOnAFixedGridRepeatingTheLastFrame) {
  Pump p(60);
  const auto first = frame();
  p.params.frame_slot->put(first);
  p.run_until(120);
  EXPECT_EQ(p.at(0), 0ns);
  // Exact equality works because each sleep ends 1500 us early and the 1 us pauses then land right
  // on the deadline.
  for (std::size_t k = 1; k < 120; ++k) ASSERT_EQ(p.at(k), k * 16'666'667ns) << "push " << k;
  for (const auto& f : p.sink->frames) {
    EXPECT_EQ(f.buffer, first);  // the same buffer again, not a copy
    EXPECT_EQ(f.rotation, 0);
    EXPECT_EQ(f.timestamp_us, 0);
  }
  EXPECT_EQ(p.params.pushed_frames->load(), 120u);
  // The pump took the frame out of the slot and repeats it from its own reference.
  EXPECT_TRUE(p.params.frame_slot->take() == nullptr);
}

TEST(FramePump, NewFramesReplaceTheRepeatedOneFromTheNextTick) {
  Pump p(30);
  p.params.frame_slot->put(frame(1920, 1080));
  const auto resized = frame(1280, 720);
  // Push 0 needs no sleep, so sleep 3 comes just before push index 3: index 2 still shows the old
  // frame and index 3 the new one.
  p.clock.on_sleep = [&](std::size_t n) {
    if (n == 3) p.params.frame_slot->put(resized);
  };
  p.run_until(6);
  EXPECT_EQ(p.sink->frames[2].buffer->width(), 1920u);
  for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(p.sink->frames[k].buffer, resized);
}

TEST(FramePump, ALateWakeRestartsTheGridWithoutABurst) {
  const auto period = frame_period(60);
  {
    SCOPED_TRACE("3.5 periods late");
    Pump p(60);
    p.params.frame_slot->put(frame());
    p.clock.lateness[3] = period * 7 / 2;  // the sleep before the fourth push
    p.run_until(7);
    // The OS sleep ends 1.5 ms before the deadline; this one overslept by 3.5 periods.
    const auto woke = 3 * period - 1500us + period * 7 / 2;
    // In numbers: 50,000,001 - 1,500,000 + 58,333,334 = 106,833,335 ns. The missed ticks are
    // dropped and the next push comes a full period after this one.
    EXPECT_EQ(p.at(3), woke);
    for (std::size_t k = 4; k < 7; ++k) EXPECT_EQ(p.at(k), woke + (k - 3) * period) << "push " << k;
  }
  {
    SCOPED_TRACE("half a period late");
    Pump p(60);
    p.params.frame_slot->put(frame());
    p.clock.lateness[3] = period / 2;
    p.run_until(6);
    // This push is about 6.8 ms late, less than a period, so the old grid is kept and the gap to
    // push 4 is shorter.
    EXPECT_EQ(p.at(3), 3 * period - 1500us + period / 2);
    EXPECT_EQ(p.at(4), 4 * period);  // back on the grid
    EXPECT_EQ(p.at(5), 5 * period);
  }
}

TEST(FramePump, PushesNothingBeforeTheFirstFrameAndStopsAfterAtMostOneMorePush) {
  Pump empty(60);
  // Without a frame the pump still sleeps from tick to tick, so the hook gets its twentieth call.
  empty.clock.on_sleep = [&](std::size_t n) {
    if (n == 20) empty.params.pump_stop->store(true);
  };
  frame_pump_thread(empty.params, empty.clock);
  EXPECT_TRUE(empty.sink->frames.empty());
  EXPECT_EQ(empty.params.pushed_frames->load(), 0u);

  Pump p(1);
  p.params.frame_slot->put(frame());
  p.clock.on_sleep = [&](std::size_t n) {
    if (n == 4) p.params.pump_stop->store(true);  // set while it sleeps
  };
  frame_pump_thread(p.params, p.clock);
  EXPECT_EQ(p.sink->frames.size(), 5u);  // the first at once, one per sleep, none after the stop was seen
  EXPECT_EQ(p.clock.sleeps.size(), 4u);
}

TEST(FramePump, PreciseSleepLeavesTheLastMillisecondAndAHalfToSpinning) {
  struct Case {
    std::chrono::nanoseconds ahead;
    std::vector<std::chrono::nanoseconds> sleeps;
    long pauses;
  };
  // Exactly 1500 us ahead gives no zero-length sleep, only pauses; 10 ms splits into one 8.5 ms
  // sleep and 1500 pauses.
  const Case cases[] = {
      {-5ms, {}, 0}, {0ns, {}, 0}, {1ms, {}, 1000}, {1500us, {}, 1500}, {10ms, {8500us}, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ahead.count()) + " ns ahead");
    FakeClock clock;
    const auto deadline = clock.t + c.ahead;
    sleep_until_precise(deadline, clock);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_EQ(clock.pauses, c.pauses);
    EXPECT_GE(clock.t, deadline);
  }
}

class CountingSink : public VideoSink {
 public:
  void capture_frame(const VideoFrame&) override { ++pushed; }
  // Atomic because the pump's thread writes it while the test's thread polls it.
  std::atomic<int> pushed{0};
};

TEST(FramePump, TheThreadStopsAndJoinsOnTheRealClock) {
  auto sink = std::make_shared<CountingSink>();
  FramePumpParams params{sink, std::make_shared<std::atomic<bool>>(false),
                         std::make_shared<LatestFrameSlot>(), std::make_shared<std::atomic<std::uint32_t>>(0),
                         frame_period(200)};
  params.frame_slot->put(frame());
  auto counter = params.pushed_frames;
  {
    FramePump pump(params);
    while (sink->pushed.load() < 3) std::this_thread::yield();
  }
  // Read after the pump's scope has closed: a push still under way then could make the two counts
  // differ.
  const int at_stop = sink->pushed.load();
  EXPECT_EQ(counter->load(), static_cast<std::uint32_t>(at_stop));
}

}  // namespace
}  // namespace murvela::share
