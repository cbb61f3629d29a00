/*
 * Drives the command dispatcher with a fake app and checks which names it takes, how argument
 * errors and results reach the page, and when the answer comes. A test may replace entries in the
 * shared command bodies before calling; the rest keep their defaults. Commands that run as tasks
 * can answer after the call returns, so their tests join the app's tasks before reading the
 * answer.
 */
#include "lib/dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fake_app.h"

using namespace murvela;

namespace {

// `done` tells a call still waiting for its answer from one that was refused, since `ok` is false
// in both.
struct Answer {
  bool done = false;
  bool ok = false;
  Json value;
};

// Calls the dispatcher the way the shell does and records the one answer.
struct Harness {
  fakes::FakeApp app;
  fakes::TempDir dir;
  std::shared_ptr<lib::CommandBodies> bodies =
      std::make_shared<lib::CommandBodies>(lib::default_command_bodies());

  // Paths resolve under the temporary directory, and the share state is registered up front
  // because the share commands look it up in the app.
  Harness() {
    app.root = dir.path;
    app.add_state(std::type_index(typeid(lib::NativeShareState)), std::make_shared<lib::NativeShareState>());
  }

  // The returned bool says only whether the name was taken; the answer may still be pending, or
  // may be an error.
  std::pair<bool, std::shared_ptr<Answer>> call(const std::string& name, Json args = Json::object()) {
    auto answer = std::make_shared<Answer>();
    shell::Invocation invocation{name, std::move(args),
                                 shell::CallContext{app, "main", "murvela://app/index.html"},
                                 shell::Responder([answer](bool ok, Json value) {
                                   // The answer is captured by shared pointer, so a task that
                                   // responds after this function has returned still writes to a
                                   // live object.
                                   answer->done = true;
                                   answer->ok = ok;
                                   answer->value = std::move(value);
                                 })};
    // A handler is built for each call from the same bodies, so a body replaced between two calls
    // is used by the second.
    const bool handled = lib::make_invoke_handler(bodies)(invocation);
    return {handled, answer};
  }
};

}  // namespace

TEST(Dispatcher, KnowsExactlyTheSixteenNames) {
  Harness h;
  for (auto name : lib::kCommandNames) {
    // One record holds the arguments of several commands, so the loop can call each name without
    // failing on a missing key.
    auto [handled, answer] =
        h.call(std::string(name),
               Json{{"on", false}, {"status", "idle"}, {"hwnds", Json::array()}, {"maxBytes", 10}});
    EXPECT_TRUE(handled) << name;
  }
  h.app.join_tasks();
  // The match is exact: other letter case, a space at either end, a missing last letter, an empty
  // name and a plugin's name are all turned down.
  for (const char* name :
       {"Log_dir", "LOG_DIR", "log_dir ", " log_dir", "read_recent_log", "", "plugin:app|version"}) {
    auto [handled, answer] = h.call(name);
    EXPECT_FALSE(handled) << name;
    // Not answered by the dispatcher: only the dropped call's own rejection reached the page.
    EXPECT_EQ(answer->value, "the call ended without an answer") << name;
  }
}

TEST(Dispatcher, ArgumentErrorsStopTheBody) {
  Harness h;
  bool hook_called = false;
  // The body notes that it ran, so the test can tell that a missing argument stops the call before
  // the body is reached.
  h.bodies->set_mouse_hook = [&](shell::AppHandle&, bool) { return hook_called = true; };
  auto [handled, answer] = h.call("set_mouse_hook");
  EXPECT_TRUE(handled);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value,
            "invalid args `on` for command `set_mouse_hook`: command set_mouse_hook missing required "
            "key on");
  EXPECT_FALSE(hook_called);

  auto [handled2, missing] = h.call("read_recent_logs");
  EXPECT_EQ(missing->value,
            "invalid args `maxBytes` for command `read_recent_logs`: command read_recent_logs "
            "missing required key maxBytes");
  // The number 1 is not converted to true; the reader names the type it found and the one it
  // expected.
  auto [handled3, typed] = h.call("set_stream_boost", Json{{"on", 1}});
  EXPECT_EQ(
      typed->value,
      "invalid args `on` for command `set_stream_boost`: invalid type: integer `1`, expected a boolean");
}

TEST(Dispatcher, AnswersBodiesResultsUnchanged) {
  Harness h;
  auto [handled, logs] = h.call("read_recent_logs", Json{{"maxBytes", 200000}});
  // This command has answered by the time the call returns, so no tasks are joined here.
  ASSERT_TRUE(logs->done);
  EXPECT_FALSE(logs->ok);
  EXPECT_EQ(logs->value, "nenhum arquivo de log ainda");

  h.bodies->set_mouse_hook = [](shell::AppHandle&, bool on) { return on; };
  auto [h2, hook] = h.call("set_mouse_hook", Json{{"on", true}});
  EXPECT_EQ(hook->value, true);

  auto [h3, dir] = h.call("log_dir");
  EXPECT_EQ(dir->value, (h.dir.path / "data" / "logs").string());

  auto [h4, protection] = h.call("set_capture_protection", Json{{"on", true}});
  EXPECT_EQ(protection->value, "main window not found");

  // Two ids give two entries: a window without a picture keeps its place as an empty string.
  auto [h5, previews] = h.call("window_previews", Json{{"hwnds", {"1", "2"}}});
  EXPECT_EQ(previews->value, Json::array({"", ""}));

  auto [h6, stop] = h.call("stop_native_share");
  EXPECT_TRUE(stop->ok);
  // A body that succeeds without a value is answered with JSON null.
  EXPECT_EQ(stop->value, nullptr);
}

TEST(Dispatcher, TaskCommandsAnswerWhenTheBodyEnds) {
  Harness h;
  std::atomic<bool> release{false};
  // The body holds its task until the test lets go. It refers to a local of the test, so the tasks
  // must be joined before the test ends.
  h.bodies->show_call_widget = [&](shell::AppHandle&) -> Result<void> {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
  };
  h.bodies->toggle_overlay = [](shell::AppHandle&) -> Result<void> { return make_error("falhou ao criar"); };
  auto [handled, shown] = h.call("show_call_widget");
  auto [handled2, overlay] = h.call("toggle_overlay");
  EXPECT_TRUE(handled && handled2);
  // Getting here shows that the body runs off the calling thread: run inline, it would wait
  // forever for a release that is only set below.
  EXPECT_FALSE(shown->done);
  release = true;
  h.app.join_tasks();
  EXPECT_TRUE(shown->done && shown->ok);
  EXPECT_EQ(shown->value, nullptr);
  EXPECT_FALSE(overlay->ok);
  EXPECT_EQ(overlay->value, "falhou ao criar");
}

// The body must receive the same state object the app manages, not a copy, together with the
// page's argument record; the answer is sent when the body calls `done`.
TEST(Dispatcher, StartNativeShareGetsTheManagedStateAndItsRecord) {
  Harness h;
  std::shared_ptr<lib::NativeShareState> seen;
  Json seen_args;
  h.bodies->start_native_share = [&](shell::AppHandle&, std::shared_ptr<lib::NativeShareState> state,
                                     const Json& args, std::function<void(Result<void>)> done) {
    seen = state;
    seen_args = args;
    done({});
  };
  auto [handled, answer] = h.call("start_native_share", Json{{"roomUrl", "ws://127.0.0.1:7880"}});
  h.app.join_tasks();
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(seen, h.app.state<lib::NativeShareState>());
  EXPECT_EQ(seen_args["roomUrl"], "ws://127.0.0.1:7880");
}

// The default body is left in place here, so its error text must reach the page unchanged.
TEST(Dispatcher, ModulesNotBuiltYetAnswerInPortuguese) {
  Harness h;
  auto [handled, answer] = h.call("show_call_widget");
  h.app.join_tasks();
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value, "A janela da chamada ainda não está disponível nesta versão");
}
