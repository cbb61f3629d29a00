/*
 * Drives the handlers for tray icon clicks, tray menu choices and the main window's close request
 * with a fake app and a window that records its calls. An event goes in, and the test reads back
 * which window calls were made, in what order, and whether the app was asked to exit. No real tray
 * icon is involved.
 */
#include "lib/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_app.h"
#include "lib/run.h"

namespace murvela::lib {
namespace {

// A main window that records what was asked of it.
struct RecordingWindow : shell::Window {
  std::string name = "main";
  shell::WindowRecord r;
  std::vector<std::string> calls;
  const std::string& label() const override { return name; }
  const shell::WindowRecord& record() const override { return r; }
  Result<void> show() override { return note("show"); }
  Result<void> hide() override { return note("hide"); }
  Result<void> unminimize() override { return note("unminimize"); }
  Result<void> set_focus() override { return note("set_focus"); }
  Result<void> close() override { return note("close"); }
  bool is_visible() const override { return false; }
  Result<std::uint64_t> native_handle() const override { return std::uint64_t{1}; }
  QWidget* widget() override { return nullptr; }
  QWebEngineView* web_view() override { return nullptr; }

 private:
  // Every recorded action reports success, so a handler is never seen here reacting to a window
  // call that fails.
  Result<void> note(const char* call) {
    calls.emplace_back(call);
    return {};
  }
};

// Compared as a whole list, so the order counts as well as the calls.
const std::vector<std::string> kShown = {"show", "unminimize", "set_focus"};

TEST(TrayIconEvents, OnlyTheReleaseOfALeftClickShowsTheMainWindow) {
  using Event = os::x11::TrayIconEvent;
  using K = Event::Kind;
  using B = Event::Button;
  using S = Event::ButtonState;
  // Each refused case differs from the accepted one in the kind, the button or the button state,
  // so a handler that ignored one of the three would fail.
  struct Case {
    Event event;
    bool shows;
  };
  const Case cases[] = {
      {{K::click, B::left, S::up}, true},         {{K::click, B::left, S::down}, false},
      {{K::click, B::right, S::up}, false},       {{K::click, B::middle, S::up}, false},
      {{K::double_click, B::left, S::up}, false}, {{K::enter, B::left, S::up}, false},
      {{K::move, B::left, S::up}, false},         {{K::leave, B::left, S::up}, false},
  };
  fakes::FakeApp app;
  RecordingWindow main;
  app.add_window(&main);
  for (const Case& c : cases) {
    // The app and window serve all the cases, so the calls of the case before must not linger.
    main.calls.clear();
    on_tray_icon_event(app, c.event);
    EXPECT_EQ(main.calls, c.shows ? kShown : std::vector<std::string>{})
        << static_cast<int>(c.event.kind) << " " << static_cast<int>(c.event.button) << " "
        << static_cast<int>(c.event.state);
  }
}

TEST(TrayMenuEvents, ShowBringsTheWindowBackQuitExitsWithZeroOthersDoNothing) {
  fakes::FakeApp app;
  RecordingWindow main;
  app.add_window(&main);
  // Ids are matched exactly: the visible words, another case or a trailing space do nothing.
  for (const char* id : {"Sair", "Quit", "show ", ""}) on_tray_menu_event(app, id);
  EXPECT_TRUE(main.calls.empty());
  // The fake app holds -1 until an exit is asked for, which tells "no exit" from an exit with 0.
  EXPECT_EQ(app.exit_code, -1);

  on_tray_menu_event(app, "show");
  EXPECT_EQ(main.calls, kShown);
  on_tray_menu_event(app, "quit");
  EXPECT_EQ(app.exit_code, 0);
}

TEST(TrayMenuEvents, ShowWithoutAMainWindowIsNoError) {
  fakes::FakeApp app;
  on_tray_menu_event(app, "show");
  on_tray_icon_event(app, {});
  EXPECT_EQ(app.exit_code, -1);
}

// The fake app was given no tray, and the status change still has to report success.
TEST(TrayStatus, WithoutATrayIconSucceedsDoingNothing) {
  fakes::FakeApp app;
  EXPECT_TRUE(set_tray_status(app, "muted").ok());
}

TEST(MainWindowClose, HidesWithATrayAndQuitsCleanlyWithoutOne) {
  for (const bool tray : {true, false}) {
    int quits = 0;
    // The handler gets two callbacks: one says whether there is a tray, the other asks the program
    // to quit. Counting the quits shows that it asks once without a tray and not at all with one.
    const auto handler = close_main_window_handler([tray] { return tray; }, [&quits] { ++quits; });
    RecordingWindow main;
    shell::WindowEvent close{shell::WindowEvent::Kind::close_requested};
    handler(main, close);
    // Either way the window is not destroyed at once: without a tray the loop leaves first, storage written.
    EXPECT_TRUE(close.prevent_close) << tray;
    EXPECT_EQ(main.calls, tray ? std::vector<std::string>{"hide"} : std::vector<std::string>{}) << tray;
    EXPECT_EQ(quits, tray ? 0 : 1) << tray;

    // A close request for another window is left alone: it is neither prevented nor turned into a
    // hide or a quit. A moved event on the main window must not quit either, so the count stays as
    // the close request left it.
    RecordingWindow overlay;
    overlay.name = "overlay";
    shell::WindowEvent other{shell::WindowEvent::Kind::close_requested};
    handler(overlay, other);
    shell::WindowEvent moved{shell::WindowEvent::Kind::moved};
    handler(main, moved);
    EXPECT_FALSE(other.prevent_close);
    EXPECT_EQ(overlay.calls, std::vector<std::string>{});
    EXPECT_EQ(quits, tray ? 0 : 1) << tray;
  }
}

}  // namespace
}  // namespace murvela::lib
