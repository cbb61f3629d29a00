/*
 * Forks an Xvfb child that picks a free display itself and writes the number to a pipe. The
 * constructor blocks until that number arrives, so the display name is ready once the object
 * exists, and the destructor ends the child and reaps it.
 */
#pragma once

// Test-only: a private Xvfb server for the test's lifetime.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

class PrivateXvfb {
 public:
  explicit PrivateXvfb(const char* screen = "640x480x24") {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    char buffer[16] = {};
    std::string number;
    // The number may come in pieces, so reading goes on to the newline. If Xvfb cannot be started,
    // the pipe closes and the number stays empty.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
      number.append(buffer, static_cast<std::size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    ::close(fds[0]);
    if (number.empty()) throw std::runtime_error("Xvfb did not start");
    name_ = ":" + number.substr(0, number.find('\n'));
  }
  ~PrivateXvfb() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};
