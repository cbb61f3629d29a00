/*
 * Changes a process's nice value by listing its threads under the task folder and calling
 * setpriority on each thread id.
 */
#include "os/priority.h"

#include <sys/resource.h>

#include <charconv>

namespace murvela::os {

int nice_value(PriorityClass priority) { return priority == PriorityClass::above_normal ? -5 : 0; }

bool set_process_priority(std::uint32_t pid, PriorityClass priority, const std::filesystem::path& proc_root) {
  std::error_code ec;
  std::filesystem::directory_iterator tasks(proc_root / std::to_string(pid) / "task", ec);
  if (ec) return false;
  bool any = false;
  for (const auto& task : tasks) {
    const auto text = task.path().filename().native();
    int tid = 0;
    const auto [end, parse_error] = std::from_chars(text.data(), text.data() + text.size(), tid);
    // The whole name has to be a number; anything else is no thread.
    if (parse_error != std::errc() || end != text.data() + text.size()) continue;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_value(priority)) != 0) {
      if (errno == ESRCH) continue;  // that thread ended meanwhile
      return false;
    }
    any = true;
  }
  // Still false when no thread took the value, as when all of them ended before their turn.
  return any;
}

}  // namespace murvela::os
