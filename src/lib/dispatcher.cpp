#include "lib/dispatcher.h"

#include "lib/plain_commands.h"
#include "shell/args.h"

namespace murvela::lib {
namespace {

using shell::arg;
using shell::Invocation;

template <typename T>
void answer_value(const Invocation& call, Result<T> result) {
  if (result.ok())
    call.responder.resolve(Json(std::move(result).value()));
  else
    call.responder.reject(std::move(result).take_error().message);
}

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
    call.responder.reject(value.error());
    return std::nullopt;
  }
  return std::move(value).value();
}

// Runs a body on the async runtime and answers when it ends; the dispatcher keeps no handle.
void run_as_task(Invocation& call, std::function<Result<void>(shell::AppHandle&)> body) {
  shell::AppHandle& app = call.call.app;
  app.spawn([responder = call.responder, body = std::move(body), &app] {
    try {
      responder.answer(body(app));
    } catch (const std::exception& error) {
      responder.reject(error.what());
    }
  });
}

}  // namespace

shell::InvokeHandler make_invoke_handler(std::shared_ptr<const CommandBodies> bodies) {
  return [bodies](Invocation& call) -> bool {
    const std::string& name = call.command;
    shell::AppHandle& app = call.call.app;
    const CommandBodies& b = *bodies;

    if (name == "log_dir") {
      answer_value(call, log_dir(app));
    } else if (name == "list_windows") {
      answer_value(call, b.list_windows());
    } else if (name == "running_games") {
      call.responder.resolve(Json(running_games()));
    } else if (name == "list_monitors") {
      answer_value(call, b.list_monitors());
    } else if (name == "toggle_overlay") {
      run_as_task(call, b.toggle_overlay);
    } else if (name == "set_mouse_hook") {
      const auto on = read<bool>(call, "on");
      if (on) call.responder.resolve(Json(b.set_mouse_hook(app, *on)));
    } else if (name == "set_tray_status") {
      const auto status = read<std::string>(call, "status");
      if (status) answer_unit(call, b.set_tray_status(app, *status));
    } else if (name == "window_previews") {
      const auto hwnds = read<std::vector<std::string>>(call, "hwnds");
      if (hwnds) call.responder.resolve(Json(b.window_previews(*hwnds)));
    } else if (name == "show_call_widget") {
      run_as_task(call, b.show_call_widget);
    } else if (name == "hide_call_widget") {
      app.spawn([responder = call.responder, body = b.hide_call_widget, &app] {
        body(app, [responder](Result<void> result) { responder.answer(std::move(result)); });
      });
    } else if (name == "set_stream_boost") {
      const auto on = read<bool>(call, "on");
      if (on) call.responder.resolve(Json(set_stream_boost(*on)));
    } else if (name == "monitor_previews") {
      call.responder.resolve(Json(b.monitor_previews()));
    } else if (name == "read_recent_logs") {
      const auto max_bytes = read<std::uint64_t>(call, "maxBytes");
      if (max_bytes) answer_value(call, read_recent_logs(app, *max_bytes));
    } else if (name == "stop_native_share") {
      auto state = app.state<NativeShareState>();
      if (state) b.stop_native_share(*state);
      call.responder.resolve(nullptr);
    } else if (name == "start_native_share") {
      app.spawn([responder = call.responder, body = b.start_native_share,
                 state = app.state<NativeShareState>(), args = call.args, &app] {
        try {
          body(app, state, args, [responder](Result<void> result) { responder.answer(std::move(result)); });
        } catch (const std::exception& error) {
          responder.reject(error.what());
        }
      });
    } else if (name == "set_capture_protection") {
      const auto on = read<bool>(call, "on");
      if (on) answer_value(call, set_capture_protection(app, *on));
    } else {
      return false;
    }
    return true;
  };
}

CommandBodies default_command_bodies() {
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
  b.set_mouse_hook = [](shell::AppHandle&, bool) { return false; };
  b.list_windows = [missing]() -> Result<Json> { return missing("A lista de janelas"); };
  b.list_monitors = [missing]() -> Result<Json> { return missing("A lista de monitores"); };
  b.window_previews = [](const std::vector<std::string>& hwnds) {
    return std::vector<std::string>(hwnds.size());
  };
  b.monitor_previews = [] { return std::vector<std::string>{}; };
  b.stop_native_share = [](NativeShareState&) {};
  b.start_native_share = [missing](shell::AppHandle&, std::shared_ptr<NativeShareState>, const Json&,
                                   std::function<void(Result<void>)> done) {
    done(missing("O compartilhamento de tela nativo"));
  };
  b.create_tray = [](shell::AppHandle&) -> Result<void> { return {}; };
  b.create_party_widget = [](shell::AppHandle&) -> Result<void> { return {}; };
  return b;
}

}  // namespace murvela::lib
