#pragma once

// Test-only sound hosts: a private headless PulseAudio server with a null sink, and sox tone players, each
// in its own process group so that a player and the children it started go together.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

class PrivatePulse {
 public:
  PrivatePulse() {
    char pattern[] = "/tmp/murvela-pulse-XXXXXX";
    dir_ = mkdtemp(pattern);
    socket_ = dir_ / "native";
    pid_ = ::fork();
    if (pid_ == 0) {
      for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        ::setenv(name, dir_.c_str(), 1);
      // Off the session bus: a daemon there claims a name, and a second test's daemon on that bus exits at
      // start.
      const std::string no_bus = "unix:path=" + (dir_ / "no-bus").string();
      for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
        ::setenv(name, no_bus.c_str(), 1);
      const std::string native = "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string();
      const std::string log = (dir_ / "server.log").string();
      ::freopen(log.c_str(), "w", stderr);
      ::execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
               "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L",
               "module-null-sink sink_name=murvela_test rate=48000", "-L", native.c_str(),
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists(socket_)) {
      if (std::chrono::steady_clock::now() > until) throw std::runtime_error("pulseaudio did not start");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~PrivatePulse() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(dir_);
  }
  // Where clients find it, as PULSE_SERVER takes it.
  std::string server() const { return "unix:" + socket_.string(); }
  // Points this process and the players it starts at the server, with a home of the server's, where sound
  // clients leave their files.
  void use() const {
    ::setenv("PULSE_SERVER", server().c_str(), 1);
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) ::setenv(name, dir_.c_str(), 1);
  }

  // How many streams play on it now.
  int sink_inputs() const {
    const std::string command = "PULSE_SERVER=" + server() + " pactl list short sink-inputs 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return -1;
    int lines = 0;
    for (int c; (c = std::fgetc(out)) != EOF;)
      if (c == '\n') ++lines;
    ::pclose(out);
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

// A sox command line that plays a sine on the server in PULSE_SERVER: "sine_command(440)".
inline std::string sine_command(int hz, const char* format = "") {
  return std::string("exec sox -q -n ") + format + " -t pulseaudio default synth 300 sine " +
         std::to_string(hz) + " gain -10";
}

// Runs a shell line in a process group of its own, either as a child of this process or, detached, as a
// child of no process of ours.
class Player {
 public:
  Player(const std::string& line, bool detached) {
    int ids[2];
    if (::pipe(ids) != 0) throw std::runtime_error("pipe");
    const pid_t first = ::fork();
    if (first == 0) {
      ::close(ids[0]);
      if (detached && ::fork() != 0) ::_exit(0);
      ::setpgid(0, 0);
      const pid_t self = ::getpid();
      (void)::write(ids[1], &self, sizeof self);
      ::close(ids[1]);
      ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ids[1]);
    if (::read(ids[0], &pid_, sizeof pid_) != sizeof pid_) throw std::runtime_error("player did not start");
    ::close(ids[0]);
    if (detached) ::waitpid(first, nullptr, 0);
    child_ = !detached;
  }
  ~Player() {
    ::kill(-pid_, SIGKILL);
    if (child_) ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool child_ = false;
};
