// A test program: a native share started and stopped through the program's own share commands, as the page
// calls them, on the X display of DISPLAY, into the room of MURVELA_ROOM_URL with MURVELA_ROOM_TOKEN, logging
// to standard output. It stops the share when its standard input closes, then prints the events the page got
// and the threads still left once the share's own have ended (or 20 s have passed).
//   --window ID  share that window (its X id) instead of the first monitor
//   --size WxH   the requested size (0x0: the source's own)
//   --fps N      the frame rate (30)
//   --audio      with the shared application's sound (the PulseAudio server of PULSE_SERVER)
//   --h264       one H.264 layer instead of VP8 with simulcast
//   --sweep A B  instead: one share after another at each frame rate from A to B, each started, left to run a
//                moment and stopped, printing "sweep N: ok" or the failure; then exits
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <thread>

#include "base/log.h"
#include "fake_app.h"
#include "native_share/share_commands.h"
#include "native_share/share_session.h"

using namespace murvela;
using namespace murvela::share;

namespace {

// The names of this process's threads, comma-separated.
std::string thread_names() {
  std::string names;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* task = readdir(tasks)) {
      if (task->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
      std::string name;
      std::getline(comm, name);
      names += name + ",";
    }
    closedir(tasks);
  }
  return names;
}

// The fake application, telling when the share's end reached the page.
struct RunnerApp : fakes::FakeApp {
  Result<void> emit_event(std::string_view event, const Json& payload) override {
    auto sent = FakeApp::emit_event(event, payload);
    if (event == kShareEndedEvent) share_ended = true;
    return sent;
  }
  std::atomic<bool> share_ended{false};
};

}  // namespace

int main(int argc, char** argv) {
  const char* url = std::getenv("MURVELA_ROOM_URL");
  const char* token = std::getenv("MURVELA_ROOM_TOKEN");
  if (!url || !token) return 2;
  Json args = {{"roomUrl", url},  {"token", token}, {"monitorIndex", 1}, {"windowHwnd", nullptr},
               {"width", 640},    {"height", 480},  {"fps", 30},         {"audio", false},
               {"hwAccel", false}};
  std::optional<std::pair<unsigned, unsigned>> sweep;
  for (int i = 1; i < argc; ++i) {
    unsigned width = 0, height = 0;
    if (!std::strcmp(argv[i], "--sweep") && i + 2 < argc) {
      sweep = {unsigned(std::strtoul(argv[i + 1], nullptr, 10)),
               unsigned(std::strtoul(argv[i + 2], nullptr, 10))};
      i += 2;
      continue;
    }
    if (!std::strcmp(argv[i], "--window") && i + 1 < argc) {
      args["windowHwnd"] = argv[++i];
    } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%ux%u", &width, &height) != 2) return 2;
      args["width"] = width;
      args["height"] = height;
    } else if (!std::strcmp(argv[i], "--fps") && i + 1 < argc) {
      args["fps"] = std::strtoul(argv[++i], nullptr, 10);
    } else if (!std::strcmp(argv[i], "--audio")) {
      args["audio"] = true;
    } else if (!std::strcmp(argv[i], "--h264")) {
      args["hwAccel"] = true;
    } else {
      return 2;
    }
  }
  (void)log::start({std::filesystem::temp_directory_path(), "murvela-share-runner", "log", log::Level::info,
                    5'000'000, true});
  RunnerApp app;
  // The session gives the sound's set-up 5 s; a test PulseAudio server on a starved machine can take longer
  // to answer, and the share would then go on without sound, as it should, but this runner is there to hear
  // it.
  auto platform = std::make_shared<SharePlatform>(program_share_platform());
  platform->audio_format_wait = std::chrono::seconds(30);
  const ShareCommands commands{x11_display(), [platform](ShareSessionParams params) {
                                 native_share_session(std::move(params), *platform);
                               }};
  auto state = std::make_shared<NativeShareState>();
  if (sweep) {
    for (unsigned fps = sweep->first; fps <= sweep->second; ++fps) {
      args["fps"] = fps;
      app.share_ended = false;
      std::promise<Result<void>> answer;
      auto answered = answer.get_future();
      start_native_share(commands, app, state, args, [&](Result<void> r) { answer.set_value(std::move(r)); });
      const auto started = answered.get();
      if (started) std::this_thread::sleep_for(std::chrono::milliseconds(400));
      stop_native_share(*state);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (started && !app.share_ended && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::printf("sweep %u: %s\n", fps, started ? "ok" : started.error().c_str());
      std::fflush(stdout);
    }
    log::flush();
    return 0;
  }
  std::promise<Result<void>> answer;
  auto answered = answer.get_future();
  start_native_share(commands, app, state, args, [&](Result<void> r) { answer.set_value(std::move(r)); });
  const auto started = answered.get();
  std::printf("start: %s\n", started ? "ok" : started.error().c_str());
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  stop_native_share(*state);
  // The share's threads are not joined by the commands: wait until they are gone.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string names = thread_names();
  while ((names.find("native-share") != std::string::npos || (started && !app.share_ended)) &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    names = thread_names();
  }
  log::flush();
  for (const auto& [name, payload] : app.emitted)
    std::printf("event: %s %s\n", name.c_str(), payload.dump().c_str());
  std::printf("threads: %s\n", names.c_str());
  std::fflush(stdout);
  return 0;
}
