/*
 * Serves the page's requests for logs, running processes, call priority and capture protection.
 * The log functions ask the application for its folder, then pick the newest log file and return
 * its tail. The process functions work from a snapshot taken under proc_root, so another folder
 * can stand in for /proc. Nothing is kept between calls, and failures of the log and window
 * commands come back as error results.
 */
#include "lib/plain_commands.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "base/utf8.h"
#include "os/display_affinity.h"
#include "os/priority.h"
#include "os/process.h"

namespace murvela::lib {

Result<std::string> log_dir(shell::AppHandle& app) {
  auto folder = app.app_log_dir();
  if (!folder) return folder.take_error();
  return path_text(*folder);
}

Result<std::string> read_recent_logs(shell::AppHandle& app, std::uint64_t max_bytes) {
  auto folder = app.app_log_dir();
  if (!folder) return folder.take_error();
  return read_recent_logs_in(*folder, max_bytes);
}

Result<std::string> read_recent_logs_in(const std::filesystem::path& folder, std::uint64_t max_bytes) {
  std::error_code ec;
  std::filesystem::directory_iterator listing(folder, ec);
  if (ec) {
    // No folder yet means no log yet.
    if (ec == std::errc::no_such_file_or_directory) return make_error(kNoLogYet);
    return make_error(ec.message() + ": " + path_text(folder));
  }
  std::optional<std::filesystem::path> newest;
  std::filesystem::file_time_type newest_time{};
  for (auto it = std::filesystem::begin(listing); it != std::filesystem::end(listing); it.increment(ec)) {
    if (ec) break;
    const auto& path = it->path();
    // Exactly the extension "log": not "LOG", not a name that is only ".log", not "x.log.1".
    const auto name = path.filename().native();
    if (name.size() <= 4 || !name.ends_with(".log")) continue;
    std::error_code entry_error;
    const auto time = it->last_write_time(entry_error);
    if (entry_error) continue;
    // The strict comparison keeps the first file listed when two share the newest time. An entry
    // whose time cannot be read was skipped above, so it does not fail the whole request.
    if (!newest || time > newest_time) {
      newest = path;
      newest_time = time;
    }
  }
  if (!newest) return make_error(kNoLogYet);
  std::ifstream in(*newest, std::ios::binary);
  if (!in) return make_error("cannot read " + path_text(*newest));
  std::string content(std::istreambuf_iterator<char>(in), {});
  if (in.bad()) return make_error("cannot read " + path_text(*newest));
  // Clamping to the file's size keeps the subtraction below from wrapping. With 250 bytes of
  // content and max_bytes 100, keep is 100 and the text starts at byte 150; with max_bytes 400 the
  // whole file is returned. The cut may fall inside a multi-byte character, hence the lossy
  // conversion.
  const std::size_t keep = static_cast<std::size_t>(std::min<std::uint64_t>(max_bytes, content.size()));
  return utf8_lossy(std::string_view(content).substr(content.size() - keep));
}

// Collects names in a set, so the answer is sorted and has no duplicates. A Java process with
// "net.minecraft" in one of its arguments adds "minecraft:java" beside its own name, because
// "java" alone does not tell which program it runs.
std::vector<std::string> running_games(const std::filesystem::path& proc_root) {
  std::set<std::string> names;
  for (const auto& process : os::process_snapshot(proc_root)) {
    // "java" is the launcher's name on this platform, as java.exe and javaw.exe are on Windows.
    if (process.name == "java.exe" || process.name == "javaw.exe" || process.name == "java") {
      for (const auto& argument : process.args)
        if (argument.find("net.minecraft") != std::string::npos) {
          names.insert("minecraft:java");
          break;
        }
    }
    names.insert(process.name);
  }
  return {names.begin(), names.end()};
}

// Walks the tree with a stack of processes whose children are still to be found. From root 10 with
// the pid and parent pairs (11, 10), (12, 11) and (13, 1), it finds 11, then 12, and leaves out
// 13. Since seen starts with the root, a loop in the links can neither return the root nor keep
// the walk going.
std::vector<std::uint32_t> descendants_of(
    std::uint32_t root, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& parent_links) {
  std::vector<std::uint32_t> found;
  std::set<std::uint32_t> seen{root};
  std::vector<std::uint32_t> frontier{root};
  while (!frontier.empty()) {
    const auto parent = frontier.back();
    frontier.pop_back();
    for (const auto& [pid, ppid] : parent_links)
      if (ppid == parent && seen.insert(pid).second) {
        found.push_back(pid);
        frontier.push_back(pid);
      }
  }
  return found;
}

// Turning the boost off sets normal priority, whatever the processes had before. A process that
// refuses the change is left out of the count and does not stop the rest.
std::uint32_t set_stream_boost(bool on, const std::filesystem::path& proc_root) {
  const auto priority = on ? os::PriorityClass::above_normal : os::PriorityClass::normal;
  const auto self = os::own_pid();
  std::uint32_t count = os::set_process_priority(self, priority, proc_root) ? 1 : 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> links;
  for (const auto& process : os::process_snapshot(proc_root))
    if (process.parent) links.emplace_back(process.pid, *process.parent);
  for (const auto pid : descendants_of(self, links))
    if (os::set_process_priority(pid, priority, proc_root)) ++count;
  return count;
}

Result<bool> set_capture_protection(shell::AppHandle& app, bool on) {
  shell::Window* main = app.window("main");
  if (!main) return make_error("main window not found");
  auto handle = main->native_handle();
  if (!handle) return handle.take_error();
  return os::set_display_affinity(*handle, on);
}

}  // namespace murvela::lib
