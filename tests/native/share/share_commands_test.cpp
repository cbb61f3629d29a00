/*
 * Runs the share commands against a hand-built CaptureDisplay and a stub session, so listing,
 * previews, argument reading and the life of a share need no X server or room. Starter joins the
 * two and turns the callback of start_native_share into a blocking call. A stub session answers
 * the start, waits on its stop channel, and emits native-share-ended only if it had answered with
 * success. Sessions run on threads of their own, so a test stops its shares and waits for the
 * running count to reach 0 before it reads the emitted events.
 */
#include "native_share/share_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include "base/log.h"
#include "fake_app.h"

namespace murvela::share {
namespace {

using os::x11::MonitorRecord;
using os::x11::ScreenRect;
using os::x11::TopLevelWindow;

// Serves both as the display's own_pid and as a process entry, so that windows of this process and
// of its child 101 can be told from those of other programs.
constexpr std::uint32_t kOwnPid = 100;

// The defaults describe a window that passes the listing rules; a test then spoils one property to
// see that rule at work.
TopLevelWindow window(std::uint32_t id, std::string title, std::uint32_t pid, std::int32_t w = 800,
                      std::int32_t h = 600) {
  TopLevelWindow r;
  r.id = id;
  r.title = std::move(title);
  r.pid = pid;
  r.viewable = true;
  r.width = w;
  r.height = h;
  return r;
}

// A display with two monitors and the windows a test gives, and this program as process 100 with its web
// engine (101) below it.
CaptureDisplay fake_display(std::vector<TopLevelWindow> windows) {
  CaptureDisplay d;
  d.monitors = [] {
    // The second monitor has no name and starts at x = 1920, right of the first, with another
    // refresh rate, so a test can tell which one was chosen.
    return Result<std::vector<MonitorRecord>>(std::vector<MonitorRecord>{
        {"DELL U2720Q", {0, 0, 1920, 1080}, 1920, 1080, 60}, {"", {1920, 0, 1280, 1024}, 1280, 1024, 75}});
  };
  // Holds its own copy of the list, which therefore outlives the argument.
  d.windows = [windows] { return Result<std::vector<TopLevelWindow>>(windows); };
  // The same rectangle for any id: x = 2000 lies within 1920 to 3199, so a shared window is found
  // on the second monitor.
  d.window_rect = [](std::uint32_t) { return std::optional<ScreenRect>(ScreenRect{2000, 10, 400, 300}); };
  // The display scales down, and hands a part to be enlarged as it is.
  d.grab_window_part = [](std::uint32_t id, const ScreenRect& part, const os::x11::ScaledSize& size) {
    // Both sides must fit before the size asked for is used; if either is larger than the part,
    // the image keeps the part's own size.
    const bool down = size.width <= part.width && size.height <= part.height;
    const auto w = down ? size.width : part.width, h = down ? size.height : part.height;
    return std::optional<os::x11::Image>(os::x11::Image{
        std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, static_cast<std::uint8_t>(id)), w, h});
  };
  d.grab_screen = [](const ScreenRect& r) {
    return std::optional<os::x11::Image>(os::x11::Image{
        std::vector<std::uint8_t>(std::size_t(r.width) * std::size_t(r.height) * 4, 9), r.width, r.height});
  };
  // Process 101 is a child of this program, 501 has its name's ending in capitals, and no entry
  // exists for 777, which a window below uses.
  d.processes = [] {
    return std::vector<os::ProcessEntry>{{kOwnPid, 1, "murvela", {}},
                                         {101, kOwnPid, "QtWebEngineProcess", {}},
                                         {500, 1, "xterm", {}},
                                         {501, 1, "SearchHost.EXE", {}}};
  };
  d.own_pid = kOwnPid;
  return d;
}

TEST(WindowHandle, ParsesSignedDecimalTextOnly) {
  struct Case {
    std::string_view text;
    std::optional<std::int64_t> value;
  };
  // The two int64 limits are accepted and one past the largest is refused, not wrapped. A sign
  // needs at least one digit after it, and blanks are not trimmed.
  for (const auto& c : {Case{"500", 500}, Case{"+500", 500}, Case{"-42", -42}, Case{"-0", 0},
                        Case{"9223372036854775807", INT64_MAX}, Case{"-9223372036854775808", INT64_MIN},
                        Case{"9223372036854775808", std::nullopt}, Case{"99999999999999999999", std::nullopt},
                        Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{"-", std::nullopt},
                        Case{" 500", std::nullopt}, Case{"50a", std::nullopt}, Case{"+-5", std::nullopt}})
    EXPECT_EQ(parse_window_handle(c.text), c.value) << '"' << c.text << '"';
}

TEST(OutputSize, OnlyTheRequestedWidthDecidesTheBox) {
  struct Case {
    std::uint32_t sw, sh, w, h;
    OutputSize expected;
  };
  // The last two expected numbers are the box, with 0, 0 for none. A width of 1281 is cut to the
  // even 1280, and a width of 1 comes down to 0 and so counts as no request. With 1280x2000 the
  // width is below the source's, so the box applies even though its height exceeds the source's
  // 1080.
  for (const auto& c :
       {Case{1920, 1080, 1280, 720, {1280, 720, 1280, 720}}, Case{1920, 1080, 1920, 1080, {1920, 1080, 0, 0}},
        Case{1920, 1080, 2560, 1440, {1920, 1080, 0, 0}}, Case{1920, 1080, 0, 720, {1920, 1080, 0, 0}},
        Case{1920, 1080, 1281, 721, {1280, 720, 1280, 720}},
        Case{1920, 1080, 1280, 2000, {1280, 2000, 1280, 2000}}, Case{1920, 1080, 1, 1, {1920, 1080, 0, 0}}}) {
    const OutputSize got = output_size(c.sw, c.sh, c.w, c.h);
    EXPECT_EQ(std::tie(got.output_width, got.output_height, got.max_width, got.max_height),
              std::tie(c.expected.output_width, c.expected.output_height, c.expected.max_width,
                       c.expected.max_height))
        << c.w << "x" << c.h;
  }
  // Source sides are cut to an even number but not below 2, so even a window of width 0 gives a
  // usable size.
  EXPECT_EQ(window_source_side(0), 2u);
  EXPECT_EQ(window_source_side(1), 2u);
  EXPECT_EQ(window_source_side(1921), 1920u);
  EXPECT_EQ(monitor_source_side(1365), 1364u);
}

// A complete, valid set of arguments; the tests change a copy, so a failure comes from the one key
// they touched.
Json start_args() {
  return Json{{"roomUrl", "ws://127.0.0.1:7880"},
              {"token", "segredo"},
              {"monitorIndex", 1},
              {"windowHwnd", nullptr},
              {"width", 1280},
              {"height", 720},
              {"fps", 30},
              {"audio", false},
              {"hwAccel", false}};
}

TEST(StartArgs, AreReadInOrderAndStrictly) {
  auto args = read_start_args(start_args());
  ASSERT_TRUE(args);
  EXPECT_EQ(args->window_hwnd, std::nullopt);
  Json missing = start_args();
  missing.erase("windowHwnd");
  EXPECT_TRUE(read_start_args(missing)) << "a missing window handle counts as null";

  struct Case {
    std::string key;
    Json value;
  };
  // 1280.0 is refused although its value is whole, because it is a floating-point number in the
  // JSON. 4294967296 is one past the largest 32-bit unsigned value. A window handle must be text,
  // so the number 500 fails where "500" would pass.
  for (const auto& c :
       {Case{"monitorIndex", nullptr}, Case{"width", 1280.5}, Case{"width", 1280.0}, Case{"height", -1},
        Case{"fps", 4294967296}, Case{"audio", 1}, Case{"token", 5}, Case{"windowHwnd", 500}}) {
    Json bad = start_args();
    bad[c.key] = c.value;
    auto read = read_start_args(bad);
    ASSERT_FALSE(read) << c.key;
    // rfind with position 0 matches only at the start, so this checks the prefix that names the
    // key and leaves the reason after it open.
    EXPECT_EQ(read.error().rfind("invalid args `" + c.key + "` for command `start_native_share`: ", 0), 0u)
        << read.error();
  }
  // The first key in order is the one named.
  Json two = start_args();
  two.erase("hwAccel");
  two.erase("token");
  EXPECT_EQ(
      read_start_args(two).error(),
      "invalid args `token` for command `start_native_share`: command start_native_share missing required "
      "key token");
}

TEST(WindowList, KeepsOnlyCapturableWindowsOfOtherProgramsInStackOrder) {
  auto tool = window(7, "Paleta", 500);
  tool.tool = true;
  auto hidden = window(8, "Oculta", 500);
  hidden.viewable = false;
  auto popup = window(9, "Menu", 500);
  popup.override_redirect = true;
  // Each window that is dropped breaks one rule alone: a flag, a blank title (Unicode blanks
  // included), this program's own process or its child, no process id, a title that is not valid
  // UTF-8, a side of 119, or the process name of 501. A side of 120 is just enough.
  const auto display = fake_display({
      window(20, "  Terminal  ", 500),
      tool,
      hidden,
      popup,
      window(10, "", 500),
      window(11, " \t\u00a0\u3000", 500),
      window(12, "Murvela", kOwnPid),
      window(13, "DevTools", 101),
      window(14, "Sem dono", 0),
      window(15, "bad \xff title", 500),
      window(16, "Estreita", 500, 119, 600),
      window(17, "Baixa", 500, 600, 119),
      window(18, "Quadrada", 500, 120, 120),
      window(19, "Busca", 501),
      window(21, "Sem processo", 777),
  });
  auto listed = list_windows(display);
  ASSERT_TRUE(listed);
  std::vector<Json> got;
  for (const auto& w : *listed) got.push_back(to_json(w));
  // The order is the display's, not that of the ids. The title keeps its outer blanks, the handle
  // is written as text, and a process that is not in the table gives an empty app name.
  EXPECT_EQ(Json(got).dump(),
            R"([{"hwnd":"20","title":"  Terminal  ","app":"xterm","pid":500,"width":800,"height":600},)"
            R"({"hwnd":"18","title":"Quadrada","app":"xterm","pid":500,"width":120,"height":120},)"
            R"({"hwnd":"21","title":"Sem processo","app":"","pid":777,"width":800,"height":600}])");
}

TEST(WindowPreviews, AnswerOneEntryPerHandleAndDrawOnlyCapturableWindows) {
  auto tool = window(800, "Paleta", 500);
  tool.tool = true;
  auto display =
      fake_display({window(500, "Editor", 500), window(600, "Outro", 500), window(700, "", 0), tool});
  std::vector<std::uint32_t> grabbed;
  // Copied before the member is replaced; calling the member from the new function would make it
  // call itself.
  const auto grab = display.grab_window_part;
  display.grab_window_part = [&](std::uint32_t id, const ScreenRect& part, const os::x11::ScaledSize& size) {
    grabbed.push_back(id);
    return id == 600 ? std::nullopt : grab(id, part, size);
  };
  // Entries 2 to 10 fail for different reasons: text that does not parse, numbers that match no
  // window (777, -500), a grab that returns nothing (600) and a tool window (800).
  const auto previews = window_previews(
      display,
      {"500", "+500", "", "+", " 500", "5a", "99999999999999999999", "777", "-500", "600", "800", "700"});
  ASSERT_EQ(previews.size(), 12u);
  EXPECT_EQ(previews[0].rfind("data:image/bmp;base64,", 0), 0u);
  // An 800x600 window becomes 240x180 at 4 bytes a pixel: rows of 960 bytes, plus 54 bytes of BMP
  // headers, make 172,854 bytes. Base64 turns each started group of 3 into 4 characters, here
  // 230,472.
  EXPECT_EQ(previews[0].size(),
            std::string("data:image/bmp;base64,").size() + 4 * ((54 + 960 * 180 + 2) / 3));
  EXPECT_EQ(previews[1], previews[0]);
  for (std::size_t i = 2; i < 11; ++i) EXPECT_EQ(previews[i], "") << i;
  // A window without a title or a process id is not listed, yet it can be captured.
  EXPECT_NE(previews[11], "");
  // 500 appears twice because "+500" is the same handle grabbed again, and 600 appears because its
  // failure comes from the grab itself.
  EXPECT_EQ(grabbed, (std::vector<std::uint32_t>{500, 500, 600, 700}))
      << "a handle of no capturable window reaches no X call";
  EXPECT_TRUE(window_previews(display, {}).empty());
}

TEST(Monitors, AreNumberedInListOrderAndEachHasItsThumbnail) {
  auto display = fake_display({});
  auto listed = list_monitors(display);
  ASSERT_TRUE(listed);
  std::vector<Json> got;
  for (const auto& m : *listed) got.push_back(to_json(m));
  EXPECT_EQ(Json(got).dump(),
            R"([{"index":1,"name":"DELL U2720Q","width":1920,"height":1080,"refreshRate":60},)"
            R"({"index":2,"name":"","width":1280,"height":1024,"refreshRate":75}])");
  auto previews = monitor_previews(display);
  ASSERT_EQ(previews.size(), 2u);
  // 1920x1080 becomes 360x202, since 360 * 1080 / 1920 = 202.5 is cut down; the second monitor
  // comes to 360x288. Rows are again 4 bytes a pixel, 1440 in all.
  EXPECT_EQ(previews[0].size(),
            std::string("data:image/bmp;base64,").size() + 4 * ((54 + 1440 * 202 + 2) / 3));
  EXPECT_EQ(previews[1].size(),
            std::string("data:image/bmp;base64,").size() + 4 * ((54 + 1440 * 288 + 2) / 3));

  // A monitor of no size keeps its place with an empty entry; a failed list fails only list_monitors.
  display.monitors = [] {
    return Result<std::vector<MonitorRecord>>(
        std::vector<MonitorRecord>{{"", {0, 0, 0, 1080}, 0, 0, 0}, {"", {0, 0, 640, 480}, 640, 480, 0}});
  };
  previews = monitor_previews(display);
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews[0], "");
  EXPECT_NE(previews[1], "");
  // list_monitors passes the error on, while monitor_previews has no way to report one and gives
  // an empty list.
  display.monitors = [] { return Result<std::vector<MonitorRecord>>(make_error("An X11 call failed: x")); };
  EXPECT_EQ(list_monitors(display).error(), "An X11 call failed: x");
  EXPECT_TRUE(monitor_previews(display).empty());
}

// A session of the test's own: it reports what the test tells it and then runs until it is stopped.
struct StubSessions {
  std::mutex mutex;
  std::vector<ShareSessionParams> seen;
  // Without a value the session sends no reply at all, which is how a test reaches the start
  // time-out.
  std::optional<ShareStartResult> answer = ShareStartResult{};
  std::atomic<int> running = 0;
  std::optional<std::shared_future<void>> gate;

  // The returned function keeps a pointer to this object, so the object must outlive every session
  // thread; the tests see to that by waiting until `running` is 0.
  ShareSession session() {
    return [this](ShareSessionParams p) {
      // Counted before the gate, so a test can see that several sessions have got this far while
      // none has answered yet.
      ++running;
      std::optional<ShareStartResult> reply;
      std::optional<std::shared_future<void>> wait;
      {
        // The lock covers just the copies. Waiting on the gate while holding it would keep a
        // second session from getting to the gate.
        std::lock_guard lock(mutex);
        reply = answer;
        wait = gate;
      }
      if (wait) wait->wait();
      if (reply) p.start_result_tx.send(*reply);
      const bool started = reply && reply->ok();
      // Ends in two ways: the value becomes true, or wait_changed reports something other than a
      // change because the sending half is gone. The second is how a dropped handle ends its
      // share.
      while (p.share_stop_rx.wait_changed() == ShareStopReceiver::Seen::changed && !p.share_stop_rx.value()) {
      }
      if (started) emit_share_ended(*p.app, "stopped");
      // A share lets go of its receiving half when it ends; the record of its parameters stays.
      { [[maybe_unused]] ShareStopReceiver gone = std::move(p.share_stop_rx); }
      {
        std::lock_guard lock(mutex);
        seen.push_back(std::move(p));
      }
      // Comes last, so a count of 0 means that the event was emitted and the parameters were
      // stored.
      --running;
    };
  }
};

struct Starter {
  fakes::FakeApp app;
  std::shared_ptr<NativeShareState> state = std::make_shared<NativeShareState>();
  StubSessions stubs;
  ShareCommands commands;

  Starter() {
    commands.display = fake_display({window(500, "Editor", 500)});
    commands.session = stubs.session();
  }
  // Blocks until the callback has run, which is also what keeps the promise it captures by
  // reference alive long enough. The callback must come exactly once, as a second set_value
  // throws.
  Result<void> start(Json args = start_args()) {
    std::promise<Result<void>> answer;
    auto future = answer.get_future();
    start_native_share(commands, app, state, args, [&](Result<void> r) { answer.set_value(std::move(r)); });
    return future.get();
  }
  // Waits until no session runs; the events are read only then, when nothing writes them any more.
  void wait_ended(int count) {
    // Polls for at most about 10 s. The ASSERT below leaves just this helper when it fails, and
    // the calling test goes on.
    for (int i = 0; i < 2000 && stubs.running > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(stubs.running, 0);
    EXPECT_EQ(ended(), count);
  }
  int ended() {
    int n = 0;
    for (const auto& [name, payload] : app.emitted) n += name == "native-share-ended";
    return n;
  }
};

TEST(StartShare, RefusesASecondShareAndStopsTheRegisteredOne) {
  Starter s;
  ASSERT_TRUE(s.start());
  EXPECT_EQ(s.start().error(), "Já tem uma transmissão rodando — pare antes de começar outra.");
  EXPECT_EQ(s.stubs.running, 1);
  stop_native_share(*s.state);
  stop_native_share(*s.state);  // nothing registered any more: nothing happens
  s.wait_ended(1);
  // One event in total: neither the refused second start nor the second stop added any.
  ASSERT_EQ(s.app.emitted.size(), 1u);
  EXPECT_EQ(s.app.emitted[0].first, "native-share-ended");
  EXPECT_EQ(s.app.emitted[0].second.dump(), R"({"reason":"stopped"})");
  // The ended share left its handle gone; the next start goes on.
  EXPECT_TRUE(s.start());
  stop_native_share(*s.state);
  s.wait_ended(2);
}

TEST(StartShare, ReplacesTheHandleOfAShareThatEndedByItself) {
  Starter s;
  ASSERT_TRUE(s.start());
  {
    // The share's end, as when its room closed: it lets go of its receiving half.
    std::lock_guard lock(s.state->lock);
    ASSERT_TRUE(s.state->stop_handle);
  }
  // The value is sent through the handle itself because stop_native_share would also take it out
  // of the state, and this test needs it left in place.
  ShareStopHandle& handle = *s.state->stop_handle;
  (void)handle.send(true);  // the session ends and drops its receiver, but the handle stays registered
  s.wait_ended(1);
  ASSERT_TRUE(s.state->stop_handle);
  EXPECT_FALSE(s.state->stop_handle->has_receiver());
  // A registered handle whose receiver is gone does not count as a running share, so this start
  // replaces it instead of being refused.
  EXPECT_TRUE(s.start());
  stop_native_share(*s.state);
  s.wait_ended(2);
}

TEST(StartShare, ResolvesTheTargetAndMeasuresIt) {
  Starter s;
  Json args = start_args();
  args["monitorIndex"] = 2;
  ASSERT_TRUE(s.start(args));
  stop_native_share(*s.state);
  s.wait_ended(1);
  {
    std::lock_guard lock(s.stubs.mutex);
    ASSERT_EQ(s.stubs.seen.size(), 1u);
    const auto& p = s.stubs.seen[0];
    EXPECT_EQ(p.room_url, "ws://127.0.0.1:7880");
    EXPECT_EQ(p.token, "segredo");
    EXPECT_FALSE(p.window);
    ASSERT_TRUE(p.monitor);
    EXPECT_EQ(p.monitor->rect.x, 1920);
    // The requested width of 1280 equals the monitor's own, so no box applies and the height stays
    // 1024 rather than the 720 asked for.
    EXPECT_EQ(std::tie(p.source_width, p.source_height, p.output_width, p.output_height, p.max_width,
                       p.max_height, p.refresh_hz, p.fps),
              std::make_tuple(1280u, 1024u, 1280u, 1024u, 0u, 0u, 75u, 30u));
  }

  // A window share ignores the monitor number and takes the monitor that holds the window.
  args["windowHwnd"] = "+500";
  // 0 would be refused for a monitor share, so the start below succeeds only if the number is left
  // unread.
  args["monitorIndex"] = 0;
  ASSERT_TRUE(s.start(args));
  stop_native_share(*s.state);
  s.wait_ended(2);
  std::lock_guard lock(s.stubs.mutex);
  ASSERT_EQ(s.stubs.seen.size(), 2u);
  const auto& p = s.stubs.seen[1];
  EXPECT_EQ(p.window, 500u);
  EXPECT_EQ(p.window_pid, 500u);
  EXPECT_EQ(p.monitor->refresh_hz, 75u);
  // The size comes from the window's record, not from the 400x300 of window_rect, and 1280 is
  // wider than 800, so again there is no box.
  EXPECT_EQ(std::tie(p.source_width, p.source_height, p.max_width, p.max_height),
            std::make_tuple(800u, 600u, 0u, 0u));
}

TEST(StartShare, TakesACapturableWindowThatIsNotListed) {
  Starter s;
  auto tool = window(800, "Paleta", 500);
  tool.tool = true;
  // One without a process id, and one that opens after the display was first read.
  std::vector<TopLevelWindow> windows{window(500, "Editor", 500), window(600, "Sem dono", 0), tool};
  // Captures the vector by reference, unlike fake_display, so the window added after the first
  // listing shows up when a start reads the display again.
  s.commands.display.windows = [&windows] { return Result<std::vector<TopLevelWindow>>(windows); };
  ASSERT_TRUE(list_windows(s.commands.display));
  windows.push_back(window(900, "Nova", 500, 1000, 700));
  Json args = start_args();
  for (const char* hwnd : {"600", "900"}) {
    args["windowHwnd"] = hwnd;
    ASSERT_TRUE(s.start(args)) << hwnd;
    // Removes the handle at once, so the next start passes without waiting for this session to
    // end.
    stop_native_share(*s.state);
  }
  args["windowHwnd"] = "800";
  EXPECT_EQ(s.start(args).error(), "Essa janela não está mais aberta.") << "a tool window stays refused";
  // Two ends for three starts: the refused one began no session.
  s.wait_ended(2);
  std::lock_guard lock(s.stubs.mutex);
  ASSERT_EQ(s.stubs.seen.size(), 2u);
  // Each share runs on a thread of its own: the stub may see the second before the first.
  const bool in_order = s.stubs.seen[0].window == 600u;
  const auto& unowned = s.stubs.seen[in_order ? 0 : 1];
  const auto& opened_later = s.stubs.seen[in_order ? 1 : 0];
  EXPECT_EQ(unowned.window, 600u);
  EXPECT_FALSE(unowned.window_pid) << "no process id, so no sound of its own";
  EXPECT_EQ(opened_later.window, 900u);
  EXPECT_EQ(std::tie(opened_later.source_width, opened_later.source_height), std::make_tuple(1000u, 700u));
}

TEST(StartShare, FailsWithTheTextOfEachRefusalAndRegistersNothing) {
  Starter s;
  struct Case {
    Json window;
    std::uint64_t monitor;
    std::string_view text;
  };
  // Text that does not parse gives one message, and a number that matches no window gives the
  // other; "-0" parses to 0 and so belongs to the second group. Monitor numbers run from 1 to 2
  // here, so 0 and 3 lie just outside.
  for (const auto& c :
       {Case{"", 1, "Janela inválida."}, Case{"+", 1, "Janela inválida."},
        Case{"5 00", 1, "Janela inválida."}, Case{"-0", 1, "Essa janela não está mais aberta."},
        Case{"777", 1, "Essa janela não está mais aberta."}, Case{nullptr, 0, "Monitor não encontrado."},
        Case{nullptr, 3, "Monitor não encontrado."}}) {
    Json args = start_args();
    args["windowHwnd"] = c.window;
    args["monitorIndex"] = c.monitor;
    EXPECT_EQ(s.start(args).error(), c.text) << c.window.dump();
  }
  EXPECT_EQ(s.stubs.running, 0) << "no share started";

  // The session's own refusal comes back unchanged, and its handle is dropped.
  s.stubs.answer = make_error("sala: recusada");
  EXPECT_EQ(s.start().error(), "sala: recusada");
  // A session that never answers gives up after the time-out.
  s.commands.start_timeout = std::chrono::milliseconds(50);
  s.stubs.answer.reset();
  EXPECT_EQ(s.start().error(), std::string(kStartTimedOut));
  // Both failed sessions were still waiting on their stop channels, so reaching 0 without a call
  // to stop_native_share shows that their handles were dropped.
  s.wait_ended(0);
  EXPECT_EQ(s.stubs.running, 0) << "a share that gave up ends once its stop channel is closed";
  std::lock_guard lock(s.state->lock);
  EXPECT_FALSE(s.state->stop_handle);
  EXPECT_TRUE(s.app.emitted.empty()) << "a start that failed emits no end";
}

TEST(StartShare, LogsItsTargetOnceTheArgumentsAndTheSingleShareRulePassed) {
  fakes::TempDir dir;
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 5'000'000, false}).ok());
  Starter s;
  Json bad = start_args();
  // Fails while the arguments are read, before the log record is written, so it leaves no line.
  bad["width"] = 1280.5;
  EXPECT_FALSE(s.start(bad));
  Json monitor = start_args();
  monitor["audio"] = true;
  EXPECT_TRUE(s.start(monitor));
  EXPECT_FALSE(s.start()) << "refused while the first runs";
  stop_native_share(*s.state);
  s.wait_ended(1);
  Json window = start_args();
  window["windowHwnd"] = "+500";
  window["hwAccel"] = true;
  EXPECT_TRUE(s.start(window));
  stop_native_share(*s.state);
  s.wait_ended(2);
  Json unreadable = start_args();
  // The line break would split a record in two if the handle were logged as given; a handle that
  // does not parse is logged as a fixed text instead.
  unreadable["windowHwnd"] = "abc\n[INFO][native-share] forjado";
  EXPECT_EQ(s.start(unreadable).error(), "Janela inválida.");
  // The log is stopped before the file is opened, so what is read below is no longer being
  // written.
  log::stop();

  std::ifstream in(dir.path / "murvela.log");
  // What is kept of a line starts at the first "][" found from index 12 on, plus one so that the
  // opening bracket of the level stays.
  std::vector<std::string> records;
  // Each line after its date and time; neither the room's address nor its token is in any of them.
  for (std::string line; std::getline(in, line);) records.push_back(line.substr(line.find("][", 12) + 1));
  // Three records for five starts. The size is the one asked for, not the measured one, since
  // window 500 is just 800x600, and the handle appears as typed, with its sign. The last start is
  // logged although it is refused right after.
  EXPECT_EQ(
      records,
      (std::vector<std::string>{
          "[INFO][native-share] iniciando: alvo=monitor 1 1280x720@30 audio=true hw_accel=false",
          "[INFO][native-share] iniciando: alvo=janela +500 1280x720@30 audio=false hw_accel=true",
          "[INFO][native-share] iniciando: alvo=janela inválida 1280x720@30 audio=false hw_accel=false"}));
}

TEST(StartShare, OfTwoOverlappingStartsTheLastToFinishIsRegistered) {
  Starter s;
  std::promise<void> open;
  // Holds both sessions back before they answer, so neither start can register its handle until
  // the test opens the gate.
  s.stubs.gate = open.get_future().share();
  std::promise<Result<void>> first, second;
  // Called directly because Starter::start waits for its answer, which cannot come while the gate
  // is shut.
  start_native_share(s.commands, s.app, s.state, start_args(), [&](Result<void> r) { first.set_value(r); });
  start_native_share(s.commands, s.app, s.state, start_args(), [&](Result<void> r) { second.set_value(r); });
  for (int i = 0; i < 2000 && s.stubs.running < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(s.stubs.running, 2) << "both passed the single-share test before either registered";
  open.set_value();
  EXPECT_TRUE(first.get_future().get());
  EXPECT_TRUE(second.get_future().get());
  // The handle stored first was dropped by the second store, which ends that share.
  for (int i = 0; i < 2000 && s.stubs.running > 1; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(s.stubs.running, 1);
  stop_native_share(*s.state);
  // Both shares had started, so each emits its end: one when its handle was replaced, the other
  // through the stop.
  s.wait_ended(2);
  EXPECT_EQ(s.ended(), 2);
}

}  // namespace
}  // namespace murvela::share
