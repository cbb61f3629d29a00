/*
 * Drives MouseHook without an X server, through a scripted button source and recorders for
 * forwarded buttons and log lines. A press goes from the test into the shared Control, is taken by
 * pump on the hook's side, passes the hook's filter and ends in Emitted. Because press returns
 * after the hook's callback has run, a test can also assert that a button was not forwarded,
 * without sleeping.
 */
#include "mouse_hook/mouse_hook.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace murvela::mouse_hook {
namespace {

using namespace std::chrono_literals;

// Stands in for the X server: the test presses buttons and each press() returns once the pump has seen it.
class FakeSource final : public ButtonSource {
 public:
  // State shared by the test and the source, guarded by one mutex. It belongs to the fixture, so
  // it outlives the source that refers to it. Nothing resets stopped, so one Control serves one
  // source's life.
  struct Control {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<unsigned> pending;
    int seen = 0, pressed = 0;
    bool pumping = false, stopped = false;
    // Set to false to hold install() back until let_install_finish() or stop().
    bool release_install = true;
    Result<void> install_result;
    int created = 0;

    void press(unsigned button) {
      std::unique_lock lock(mutex);
      // Waits for the pump to start, so a press made right after a slow installation is not lost.
      // A stop also ends the wait, which keeps the test from hanging.
      changed.wait(lock, [&] { return pumping || stopped; });
      pending.push_back(button);
      // The number of this press: the second one gets 2 and waits until seen reaches 2.
      const int mine = ++pressed;
      changed.notify_all();
      changed.wait(lock, [&] { return seen >= mine || stopped; });
    }
    void let_install_finish() {
      std::lock_guard lock(mutex);
      release_install = true;
      changed.notify_all();
    }
  };

  explicit FakeSource(Control& control) : control_(control) {}

  Result<void> install() override {
    std::unique_lock lock(control_.mutex);
    control_.changed.wait(lock, [&] { return control_.release_install || control_.stopped; });
    return control_.install_result;
  }
  void pump(const OnPress& on_press) override {
    std::unique_lock lock(control_.mutex);
    control_.pumping = true;
    control_.changed.notify_all();
    for (;;) {
      control_.changed.wait(lock, [&] { return control_.stopped || !control_.pending.empty(); });
      // Checked before the queue, so presses still pending at a stop are dropped.
      if (control_.stopped) return;
      unsigned button = control_.pending.front();
      control_.pending.pop_front();
      // The callback runs without the lock, so it may take other locks or touch Control without a
      // deadlock.
      lock.unlock();
      on_press(button);
      lock.lock();
      // Counted after the callback, which is what lets press() promise that the hook has dealt
      // with the button.
      ++control_.seen;
      control_.changed.notify_all();
    }
  }
  void stop() override {
    std::lock_guard lock(control_.mutex);
    control_.stopped = true;
    control_.changed.notify_all();
  }

 private:
  Control& control_;
};

// What reached the pages, in order.
class Emitted {
 public:
  void add(GlobalMouseButton button) {
    std::lock_guard lock(mutex_);
    buttons_.push_back(button);
    changed_.notify_all();
  }
  // Returns what has arrived after at most 5 seconds, so a missing button shows as a failed
  // comparison and not as a hang. The list is never cleared: the count is the total since the test
  // began.
  std::vector<GlobalMouseButton> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, 5s, [&] { return buttons_.size() >= count; });
    return buttons_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<GlobalMouseButton> buttons_;
};

// The hook is a local of the test body, so it is destroyed before these members that its callbacks
// use.
struct HookFixture : ::testing::Test {
  FakeSource::Control control;
  Emitted emitted;
  std::mutex records_mutex;
  std::vector<std::string> records;

  void record(const char* level, std::string_view text) {
    std::lock_guard lock(records_mutex);
    records.push_back(std::string(level) + " " + std::string(text));
  }

  std::unique_ptr<MouseHook> make_hook(std::chrono::milliseconds wait = kInstallWait) {
    MouseHook::Log log{[this](std::string_view text) { record("info", text); },
                       [this](std::string_view text) { record("warn", text); }};
    return std::make_unique<MouseHook>(
        [this] {
          ++control.created;
          return std::make_unique<FakeSource>(control);
        },
        [this](GlobalMouseButton button) { emitted.add(button); }, log, wait);
  }
};

TEST(ButtonMap, OnlyTheSideButtonsHaveAPageNumber) {
  struct Case {
    unsigned x11;
    std::optional<GlobalMouseButton> page;
  };
  // X11 buttons 1 to 3 are the ordinary ones and 4 to 7 are the wheel; the side buttons 8 and 9
  // become 3 and 4, as pages number them.
  const Case cases[] = {{8, 3},
                        {9, 4},
                        {1, std::nullopt},
                        {2, std::nullopt},
                        {3, std::nullopt},
                        {4, std::nullopt},
                        {5, std::nullopt},
                        {6, std::nullopt},
                        {7, std::nullopt},
                        {10, std::nullopt},
                        {0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(page_button_for_x11(c.x11), c.page) << "X11 button " << c.x11;
}

TEST_F(HookFixture, TurningOffFirstStartsNothing) {
  auto hook = make_hook();
  EXPECT_FALSE(hook->set_mouse_hook(false));
  EXPECT_EQ(control.created, 0);
}

TEST_F(HookFixture, EnablingTwiceInstallsOnceAndAnswersTheSame) {
  auto hook = make_hook();
  EXPECT_TRUE(hook->set_mouse_hook(true));
  EXPECT_TRUE(hook->set_mouse_hook(true));
  EXPECT_EQ(control.created, 1);
  EXPECT_EQ(records, std::vector<std::string>{"info hook de mouse instalado (botões 4/5 valem fora do app)"});
}

TEST_F(HookFixture, ForwardsSidePressesOnlyWhileEnabled) {
  auto hook = make_hook();
  ASSERT_TRUE(hook->set_mouse_hook(true));
  control.press(8);
  control.press(1);  // the left button is never ours
  control.press(9);
  EXPECT_EQ(emitted.wait_for(2), (std::vector<GlobalMouseButton>{3, 4}));

  // The answer tells whether the hook is installed, not whether it forwards: turning it off still
  // gives true here, but false after a failed installation.
  EXPECT_TRUE(hook->set_mouse_hook(false));
  control.press(8);
  control.press(9);
  EXPECT_TRUE(hook->set_mouse_hook(true));
  control.press(9);
  // The two presses made while off are missing; had they leaked, the third entry would be 3 and
  // not 4.
  EXPECT_EQ(emitted.wait_for(3), (std::vector<GlobalMouseButton>{3, 4, 4}));
  EXPECT_EQ(control.created, 1);
}

TEST_F(HookFixture, FailedInstallationIsReportedOnceAndNeverRetried) {
  control.install_result = make_error("cannot open X display \":99\"");
  auto hook = make_hook();
  EXPECT_FALSE(hook->set_mouse_hook(true));
  EXPECT_FALSE(hook->set_mouse_hook(false));
  EXPECT_FALSE(hook->set_mouse_hook(true));
  EXPECT_EQ(control.created, 1);
  EXPECT_EQ(records,
            std::vector<std::string>{"warn hook de mouse não instalou: cannot open X display \":99\""});
}

TEST_F(HookFixture, LateInstallationCountsAsFailedButPressesStillFlow) {
  control.release_install = false;
  // Installation is held back, so this 20 ms wait is certain to run out.
  auto hook = make_hook(20ms);
  EXPECT_FALSE(hook->set_mouse_hook(true));
  control.let_install_finish();
  control.press(8);
  EXPECT_EQ(emitted.wait_for(1), std::vector<GlobalMouseButton>{3});
  // The first answer stands, though the installation has finished since and presses arrive.
  EXPECT_FALSE(hook->set_mouse_hook(true));
}

}  // namespace
}  // namespace murvela::mouse_hook
