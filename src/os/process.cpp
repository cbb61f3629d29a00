/*
 * Builds process records from a /proc-like folder. process_snapshot() walks the numbered folders
 * and reads the raw texts, and process_record() turns them into an entry without touching the
 * disk, so it can be fed any text.
 */
#include "os/process.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>

#include "base/utf8.h"

namespace murvela::os {
namespace {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The whole text has to be a number that fits: "self", "12a", an empty text and an overflowing
// number are all refused. This is also what picks the process folders out of the others in /proc.
std::optional<std::uint32_t> parse_pid(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::string file_name(std::string_view path) {
  const auto slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

ProcessEntry process_record(std::uint32_t pid, std::string_view stat, std::string_view cmdline,
                            std::optional<std::string_view> exe) {
  ProcessEntry entry;
  entry.pid = pid;
  // stat: "PID (comm) STATE PPID ..."; comm may hold spaces and parentheses, so read from the last ")".
  const auto open = stat.find('('), close = stat.rfind(')');
  std::string comm;
  if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
    comm = stat.substr(open + 1, close - open - 1);
    std::string_view rest = stat.substr(close + 1);  // " S PPID ..."
    // For "42 (a) b) S 7 1" the rest is " S 7 1": the state starts at 1, the space after it is at
    // 2, and the field from 3 up to the next space is "7".
    const auto first = rest.find_first_not_of(' ');
    const auto second = first == std::string_view::npos ? first : rest.find(' ', first);
    if (second != std::string_view::npos) {
      auto field = rest.substr(second + 1);
      field = field.substr(0, field.find(' '));
      // A parent of 0 means there is none, so the field stays unset.
      if (const auto parent = parse_pid(field); parent && *parent != 0) entry.parent = parent;
    }
  }
  // The NUL after the last argument adds no empty one, but an empty argument between two others is
  // kept.
  for (std::string_view rest = cmdline; !rest.empty();) {
    const auto nul = rest.find('\0');
    entry.args.push_back(utf8_lossy(rest.substr(0, nul)));
    if (nul == std::string_view::npos) break;
    rest.remove_prefix(nul + 1);
  }
  // The name: the executable the process runs (comm is cut at 15 characters), else its program argument.
  std::string name;
  if (exe) {
    name = file_name(*exe);
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel adds this suffix to the link once the file has been removed or replaced, as after
    // an update.
    if (name.size() > kDeleted.size() && name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
  } else if (!entry.args.empty() && !entry.args.front().empty()) {
    // Some processes rewrite their command line as a single string. Cutting at the first space
    // before looking for the last slash turns "/usr/bin/foo --dir=/tmp" into "foo", not "tmp".
    name = file_name(entry.args.front().substr(0, entry.args.front().find(' ')));
  } else {
    name = comm;
  }
  entry.name = utf8_lossy(name);
  return entry;
}

std::vector<ProcessEntry> process_snapshot(const std::filesystem::path& proc_root) {
  std::vector<ProcessEntry> out;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(proc_root, ec)) {
    const auto pid = parse_pid(item.path().filename().native());
    if (!pid) continue;
    const auto stat = read_text(item.path() / "stat");
    // Without a stat the process is taken as gone; a missing command line or exe link only leaves
    // the record with less to go on.
    if (!stat) continue;
    const auto cmdline = read_text(item.path() / "cmdline");
    std::error_code link_error;
    const auto exe = std::filesystem::read_symlink(item.path() / "exe", link_error);
    out.push_back(process_record(*pid, *stat, cmdline.value_or(""),
                                 link_error ? std::nullopt : std::optional<std::string_view>(exe.native())));
  }
  return out;
}

std::uint32_t own_pid() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace murvela::os
