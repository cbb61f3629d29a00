/*
 * Checks the window records of the three companion windows, with and without monitor metrics, and
 * the polling that waits for a window to go. The records are compared field by field against a
 * table. The polling runs on a hand-driven timer, so its look-ups and pauses can be counted
 * without any real time passing.
 */
#include "lib/companion_windows.h"

#include <gtest/gtest.h>

#include <deque>

namespace murvela::lib {
namespace {

using namespace std::chrono_literals;

TEST(CompanionWindows, RecordsCarryTheirOwnSizeSchemeAndPlaceAtTopRight) {
  const os::x11::MonitorMetrics monitor{2560, 1.5};
  struct Case {
    shell::WindowRecord record;
    const char *label, *title;
    double width, height, y;
    bool resizable, minimizable, visible, first_click;
    shell::SchemeForm scheme;
  };
  const Case cases[] = {
      {call_widget_window(monitor), "call-widget", "Murvela — chamada", 64, 120, 160, false, false, true,
       true, shell::SchemeForm::secure},
      {overlay_window(monitor), "overlay", "Murvela — missões", 300, 360, 64, true, true, true, false,
       shell::SchemeForm::plain},
      {party_widget_window(monitor), "party-widget", "Murvela — grupo", 300, 320, 64, false, true, false,
       false, shell::SchemeForm::plain},
  };
  for (const Case& c : cases) {
    const shell::WindowRecord& r = c.record;
    SCOPED_TRACE(c.label);
    EXPECT_EQ(r.label, c.label);
    EXPECT_EQ(r.url, "index.html");
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.height);
    // The monitor's width is divided by its scale first: 2560 / 1.5 is about 1706.67, so the
    // 64-wide call widget sits at about 1626.67, leaving 16 at the right. An absent x becomes -1
    // and fails the comparison.
    EXPECT_DOUBLE_EQ(r.x.value_or(-1), 2560 / 1.5 - c.width - 16);
    EXPECT_EQ(r.y, c.y);
    EXPECT_EQ(r.resizable, c.resizable);
    EXPECT_EQ(r.minimizable, c.minimizable);
    // The table has no column for this: each window is expected to be maximizable exactly when it
    // is minimizable.
    EXPECT_EQ(r.maximizable, c.minimizable);
    EXPECT_EQ(r.visible, c.visible);
    EXPECT_EQ(r.accept_first_mouse, c.first_click);
    EXPECT_EQ(r.scheme, c.scheme);
    EXPECT_FALSE(r.decorations);
    EXPECT_FALSE(r.shadow);
    EXPECT_FALSE(r.focus);
    EXPECT_TRUE(r.transparent);
    EXPECT_TRUE(r.always_on_top);
    EXPECT_TRUE(r.skip_taskbar);
  }
}

TEST(CompanionWindows, WithoutAKnownMonitorTheWindowManagerPlacesThem) {
  for (const shell::WindowRecord& r :
       {call_widget_window(std::nullopt), overlay_window(std::nullopt), party_widget_window(std::nullopt)}) {
    EXPECT_FALSE(r.x.has_value()) << r.label;
    EXPECT_FALSE(r.y.has_value()) << r.label;
  }
}

// Runs the waits of wait_until_gone by hand and counts them.
struct FakeTimer {
  std::deque<std::function<void()>> pending;
  int pauses = 0;
  RunAfter run_after() {
    // The returned function holds a pointer to this timer, so the timer must outlive the wait that
    // uses it.
    return [this](std::chrono::milliseconds delay, std::function<void()> work) {
      EXPECT_EQ(delay, 10ms);
      ++pauses;
      pending.push_back(std::move(work));
    };
  }
  void drain() {
    while (!pending.empty()) {
      // Taken off the queue before it runs, because the work may queue the next pause while it is
      // running.
      auto work = std::move(pending.front());
      pending.pop_front();
      work();
    }
  }
};

TEST(CompanionWindows, HidingWaitsUntilTheWidgetHasGoneForAtMostFiftyPauses) {
  struct Case {
    int present_for;  // look-ups that still find the window
    int lookups, pauses;
  };
  // With 3, look-ups one to three find the window and each is followed by a pause; the fourth does
  // not. With 50 or more, the fiftieth look-up is followed by a last pause and then done, without
  // a fifty-first look-up.
  const Case cases[] = {{0, 1, 0}, {3, 4, 3}, {49, 50, 49}, {50, 50, 50}, {1000, 50, 50}};
  for (const Case& c : cases) {
    FakeTimer timer;
    int lookups = 0;
    bool done = false;
    wait_until_gone([&] { return ++lookups <= c.present_for; }, timer.run_after(), [&] { done = true; });
    timer.drain();
    EXPECT_TRUE(done) << c.present_for;
    EXPECT_EQ(lookups, c.lookups) << c.present_for;
    EXPECT_EQ(timer.pauses, c.pauses) << c.present_for;
  }
}

}  // namespace
}  // namespace murvela::lib
