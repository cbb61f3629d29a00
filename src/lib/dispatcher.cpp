/*
 * Finds a call's command by name in a fixed table and runs its reader, which takes out the
 * arguments, calls a body or a plain command and answers through the call's responder. Most
 * readers answer before the handler returns; the others spawn a task that carries its own copies
 * of the responder and the body. The table is checked against kCommandNames during compilation, so
 * the two lists have to change together.
 */
#include "lib/dispatcher.h"

#include <algorithm>

#include "lib/plain_commands.h"
#include "shell/args.h"

namespace murvela::lib {
namespace {

using shell::arg;
using shell::Invocation;

// T must be something a Json can be built from. The result is moved from on both paths, so it is
// spent afterwards.
template <typename T>
void answer_value(const Invocation& call, Result<T> result) {
  if (result.ok())
    call.responder.resolve(Json(std::move(result).value()));
  else
    call.responder.reject(std::move(result).take_error().message);
}

// Success carries no value, so the page's call resolves with null.
void answer_unit(const Invocation& call, Result<void> result) {
  if (result.ok())
    call.responder.resolve(nullptr);
  else
    call.responder.reject(std::move(result).take_error().message);
}

// Reads one argument or answers the call with the argument error; nothing when it failed.
template <typename T>
std::optional<T> read(const Invocation& call, std::string_view key) {
  auto value = arg<T>(call.command, call.args, key);
  if (!value) {
    // The call is answered here, so a reader that gets nothing back must simply return; answering
    // again would answer the same call twice.
    call.responder.reject(value.error());
    return std::nullopt;
  }
  return std::move(value).value();
}

// Runs a body on the async runtime and answers when it ends; the dispatcher keeps no handle.
void run_as_task(Invocation& call, std::function<Result<void>(shell::AppHandle&)> body) {
  // The task may run after this call has ended, so the responder and the body are copied in rather
  // than reached through call. The application handle is held by reference and has to outlive the
  // task.
  shell::AppHandle& app = call.call.app;
  app.spawn([responder = call.responder, body = std::move(body), &app] {
    // An exception from the body becomes a rejection, so the page's call still gets its answer.
    try {
      responder.answer(body(app));
    } catch (const std::exception& error) {
      responder.reject(error.what());
    }
  });
}

// One reader per command: takes the command's arguments out of the record in the order they are listed, the
// application handle first, then runs or starts the body and answers. A failed argument read has answered
// already.
using Reader = void (*)(Invocation& call, const CommandBodies& b);

// The readers are lambdas without captures, which convert to plain function pointers; that lets
// the whole table be constexpr.
struct Command {
  std::string_view name;
  Reader run;
};

// The size comes from kCommandNames: a row too many does not compile, and a missing one leaves an
// empty name and a null reader for the check below to catch.
constexpr std::array<Command, kCommandNames.size()> kCommands = {{
    {"log_dir", [](Invocation& call, const CommandBodies&) { answer_value(call, log_dir(call.call.app)); }},
    {"list_windows", [](Invocation& call, const CommandBodies& b) { answer_value(call, b.list_windows()); }},
    {"running_games",
     [](Invocation& call, const CommandBodies&) { call.responder.resolve(Json(running_games())); }},
    {"list_monitors",
     [](Invocation& call, const CommandBodies& b) { answer_value(call, b.list_monitors()); }},
    {"toggle_overlay", [](Invocation& call, const CommandBodies& b) { run_as_task(call, b.toggle_overlay); }},
    {"set_mouse_hook",
     [](Invocation& call, const CommandBodies& b) {
       const auto on = read<bool>(call, "on");
       // Tests whether the argument was read, not whether it is true: with on = false the body is
       // still called, with false, and its answer is sent.
       if (on) call.responder.resolve(Json(b.set_mouse_hook(call.call.app, *on)));
     }},
    {"set_tray_status",
     [](Invocation& call, const CommandBodies& b) {
       const auto status = read<std::string>(call, "status");
       if (status) answer_unit(call, b.set_tray_status(call.call.app, *status));
     }},
    {"window_previews",
     [](Invocation& call, const CommandBodies& b) {
       const auto hwnds = read<std::vector<std::string>>(call, "hwnds");
       if (hwnds) call.responder.resolve(Json(b.window_previews(*hwnds)));
     }},
    {"show_call_widget",
     [](Invocation& call, const CommandBodies& b) { run_as_task(call, b.show_call_widget); }},
    {"hide_call_widget",
     [](Invocation& call, const CommandBodies& b) {
       shell::AppHandle& app = call.call.app;
       // Does not go through run_as_task because this body reports through a callback, which can
       // come after the task's function has returned. The callback therefore keeps its own copy of
       // the responder.
       app.spawn([responder = call.responder, body = b.hide_call_widget, &app] {
         body(app, [responder](Result<void> result) { responder.answer(std::move(result)); });
       });
     }},
    {"set_stream_boost",
     [](Invocation& call, const CommandBodies&) {
       const auto on = read<bool>(call, "on");
       if (on) call.responder.resolve(Json(set_stream_boost(*on)));
     }},
    {"monitor_previews",
     [](Invocation& call, const CommandBodies& b) { call.responder.resolve(Json(b.monitor_previews())); }},
    {"read_recent_logs",
     [](Invocation& call, const CommandBodies&) {
       const auto max_bytes = read<std::uint64_t>(call, "maxBytes");
       if (max_bytes) answer_value(call, read_recent_logs(call.call.app, *max_bytes));
     }},
    {"stop_native_share",
     [](Invocation& call, const CommandBodies& b) {
       auto state = call.call.app.state<NativeShareState>();
       // With no share state registered there is nothing to stop, and the call still resolves with
       // null.
       if (state) b.stop_native_share(*state);
       call.responder.resolve(nullptr);
     }},
    {"start_native_share",
     [](Invocation& call, const CommandBodies& b) {
       shell::AppHandle& app = call.call.app;
       // The arguments are copied because the body reads them itself, later, inside the task. That
       // copy lives only as long as the task's function, so a body that continues after returning
       // must keep what it still needs.
       app.spawn([responder = call.responder, body = b.start_native_share,
                  state = app.state<NativeShareState>(), args = call.args, &app] {
         try {
           body(app, state, args, [responder](Result<void> result) { responder.answer(std::move(result)); });
         } catch (const std::exception& error) {
           responder.reject(error.what());
         }
       });
     }},
    {"set_capture_protection",
     [](Invocation& call, const CommandBodies&) {
       const auto on = read<bool>(call, "on");
       if (on) answer_value(call, set_capture_protection(call.call.app, *on));
     }},
}};

// Compares row by row, so a misspelt name, two swapped rows or a null reader stop the build.
constexpr bool follows_command_list() {
  for (std::size_t i = 0; i < kCommands.size(); ++i)
    if (kCommands[i].name != kCommandNames[i] || kCommands[i].run == nullptr) return false;
  return true;
}
static_assert(follows_command_list(), "one reader per command, in the order of kCommandNames");

// The pointer leads into the static table and stays valid for the whole run; an unknown name gives
// null.
const Command* find_command(std::string_view name) {
  const auto found = std::find_if(kCommands.begin(), kCommands.end(),
                                  [name](const Command& command) { return command.name == name; });
  return found == kCommands.end() ? nullptr : &*found;
}

}  // namespace

// The handler shares ownership of the bodies, so they live as long as it does. Its true means that
// the command is known and is answered or under way, also when an argument was refused.
shell::InvokeHandler make_invoke_handler(std::shared_ptr<const CommandBodies> bodies) {
  return [bodies](Invocation& call) -> bool {
    const Command* command = find_command(call.command);
    if (command == nullptr) return false;
    command->run(call, *bodies);
    return true;
  };
}

// Gives every body a target, since calling an empty std::function throws. Modules then replace the
// ones they own.
CommandBodies default_command_bodies() {
  // The text passed in is the subject of the sentence, so it has to be a singular Portuguese noun
  // phrase with its article.
  const auto missing = [](std::string what) {
    return make_error(what + " ainda não está disponível nesta versão");
  };
  CommandBodies b;
  b.set_tray_status = [missing](shell::AppHandle&, const std::string&) -> Result<void> {
    return missing("O ícone da bandeja");
  };
  b.show_call_widget = [missing](shell::AppHandle&) -> Result<void> {
    return missing("A janela da chamada");
  };
  b.hide_call_widget = [missing](shell::AppHandle&, std::function<void(Result<void>)> done) {
    done(missing("A janela da chamada"));
  };
  b.toggle_overlay = [missing](shell::AppHandle&) -> Result<void> { return missing("A sobreposição"); };
  // False says that the hook is not installed, even when it was asked for.
  b.set_mouse_hook = [](shell::AppHandle&, bool) { return false; };
  b.list_windows = [missing]() -> Result<Json> { return missing("A lista de janelas"); };
  b.list_monitors = [missing]() -> Result<Json> { return missing("A lista de monitores"); };
  b.window_previews = [](const std::vector<std::string>& hwnds) {
    // Keeps one text per requested window: three handles give three empty strings.
    return std::vector<std::string>(hwnds.size());
  };
  b.monitor_previews = [] { return std::vector<std::string>{}; };
  b.stop_native_share = [](NativeShareState&) {};
  b.start_native_share = [missing](shell::AppHandle&, std::shared_ptr<NativeShareState>, const Json&,
                                   std::function<void(Result<void>)> done) {
    done(missing("O compartilhamento de tela nativo"));
  };
  // The set-up steps succeed without doing anything, because a failure from create_tray would stop
  // the program.
  b.create_tray = [](shell::AppHandle&) -> Result<void> { return {}; };
  b.create_party_widget = [](shell::AppHandle&) -> Result<void> { return {}; };
  return b;
}

}  // namespace murvela::lib
