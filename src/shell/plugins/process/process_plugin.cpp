/*
 * Ends the program at a page's request, or ends it and runs it again. A restart sets a flag and
 * asks the app to exit; teardown sees the flag, stores the executable read during setup and
 * registers an exit handler, which replaces the process through execv.
 */
#include "shell/plugins/process/process_plugin.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "os/own_executable.h"
#include "shell/args.h"

namespace murvela::plugins {

namespace {

// Static because an atexit handler takes no arguments and has to find the target by itself.
std::optional<os::OwnExecutable>& restart_target() {
  static std::optional<os::OwnExecutable> target;
  return target;
}

// Runs after main has returned and every object is gone, so nothing of this process outlives the exec.
void exec_restart_target() {
  auto& target = restart_target();
  if (!target) return;
  std::vector<char*> argv;
  // The pointers lead into the stored strings, which must stay unchanged until execv; the list
  // must end with a null pointer.
  for (auto& argument : target->arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // A successful exec discards unwritten stdio buffers.
  std::fflush(nullptr);
  ::execv(target->path.c_str(), argv.data());
  // Reached only when execv fails, as it does not return otherwise.
  std::perror("murvela: restart failed");
}

}  // namespace

shell::Plugin process_plugin() {
  shell::Plugin plugin{"process"};
  auto own = std::make_shared<Result<os::OwnExecutable>>(make_error("not started"));
  auto restarting = std::make_shared<std::atomic<bool>>(false);
  plugin.setup = [own](shell::AppHandle&) -> Result<void> {
    *own = os::read_own_executable();
    return {};
  };
  plugin.sync("exit", [](const shell::CallContext& call, const Json& args) -> Result<Json> {
    auto code = shell::arg<std::optional<std::int64_t>>("exit", args, "code");
    if (!code) return code.take_error();
    call.app.exit(int(code->value_or(0)));
    return Json(nullptr);
  });
  plugin.sync("restart", [own, restarting](const shell::CallContext& call, const Json&) -> Result<Json> {
    if (!*own) return make_error("Não foi possível reiniciar: " + own->error());
    restarting->store(true);
    call.app.exit(0);
    return Json(nullptr);
  });
  plugin.teardown = [own, restarting](shell::AppHandle&) {
    if (!restarting->load() || !*own) return;
    // Must precede the atexit call: the static is then built before the handler is registered, so
    // it is destroyed only after the handler has run.
    restart_target() = **own;
    std::atexit(exec_restart_target);
  };
  return plugin;
}

}  // namespace murvela::plugins
