/*
 * Runs a program with the caller's environment and blocks until it ends.
 */
#include "shell/plugins/updater/spawn.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace murvela::plugins {

Result<int> run_and_wait(const std::vector<std::string>& argv) {
  if (argv.empty()) return make_error("nenhum programa");
  std::vector<char*> args;
  // The pointers borrow argv's strings, which outlive the call; the list must end in a null
  // pointer.
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // The error number is returned directly, not through errno.
  if (const int error = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ); error != 0)
    return make_error("não foi possível iniciar " + argv[0] + ": " + std::strerror(error));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal to this process can interrupt the wait; only then is it repeated.
    if (errno != EINTR)
      return make_error("não foi possível esperar por " + argv[0] + ": " + std::strerror(errno));
  }
  if (!WIFEXITED(status)) return make_error(argv[0] + " terminou por um sinal");
  // A nonzero exit code is still a successful Result, so callers must check the number.
  return WEXITSTATUS(status);
}

}  // namespace murvela::plugins
