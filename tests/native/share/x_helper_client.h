#pragma once

// Test-only: runs the helper X client (x_test_windows) so that it is not a child of this process (the lists
// leave out the program's own process tree), reads the ids of its windows, and sends it commands.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

class HelperClient {
 public:
  explicit HelperClient(std::vector<std::string> specs) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) throw std::runtime_error("pipe");
    const pid_t first = ::fork();
    if (first == 0) {
      if (::fork() != 0) ::_exit(0);
      ::dup2(to_child[0], 0);
      ::dup2(from_child[1], 1);
      ::close(to_child[1]);
      ::close(from_child[0]);
      std::vector<char*> argv{const_cast<char*>(MURVELA_X_TEST_WINDOWS)};
      for (auto& s : specs) argv.push_back(s.data());
      argv.push_back(nullptr);
      ::execv(MURVELA_X_TEST_WINDOWS, argv.data());
      ::_exit(127);
    }
    ::waitpid(first, nullptr, 0);
    ::close(to_child[0]);
    ::close(from_child[1]);
    stdin_ = to_child[1];
    stdout_ = from_child[0];
    std::istringstream ids(line());
    for (std::uint32_t id; ids >> id;) ids_.push_back(id);
  }
  ~HelperClient() {
    ::close(stdin_);
    ::close(stdout_);
  }
  const std::vector<std::uint32_t>& ids() const { return ids_; }

  // "resize I W H", "move I X Y", "destroy I" (I counts the windows from 0) or "warp X Y"; returns once the
  // server has done it.
  bool command(const std::string& text) {
    const std::string out = text + "\n";
    if (::write(stdin_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return false;
    return line() == "ok";
  }

 private:
  std::string line() {
    std::string text;
    char c;
    while (::read(stdout_, &c, 1) == 1 && c != '\n') text.push_back(c);
    return text;
  }
  int stdin_ = -1;
  int stdout_ = -1;
  std::vector<std::uint32_t> ids_;
};
