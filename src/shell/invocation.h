#pragma once

#include <functional>
#include <string>

#include "base/json.h"
#include "shell/plugin.h"
#include "shell/responder.h"

namespace murvela::shell {

// A call of one of the program's own commands (not "plugin:…"), as the command handler receives it.
struct Invocation {
  std::string command;
  Json args;  // always a JSON object
  CallContext call;
  Responder responder;
};

// Answers (or starts a task that answers) and returns true, or returns false without answering; the shell
// then rejects the call with its not-found error.
using InvokeHandler = std::function<bool(Invocation& invocation)>;

using WindowEventHandler = std::function<void(Window& window, WindowEvent& event)>;
using SetupHook = std::function<Result<void>(AppHandle& app)>;

// The shell's rejection of a name that no handler knows.
std::string command_not_found_error(std::string_view command);

}  // namespace murvela::shell
