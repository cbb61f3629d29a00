/*
 * Remembers, in one mutex-guarded set shared by the whole process, which windows are excluded from
 * capture; window 0 is refused and so never enters it.
 */
#include "os/display_affinity.h"

#include <mutex>
#include <set>

namespace murvela::os {
namespace {

std::mutex mutex;
std::set<std::uint64_t> excluded;

}  // namespace

bool set_display_affinity(std::uint64_t window, bool exclude_from_capture) {
  if (window == 0) return false;
  std::lock_guard lock(mutex);
  if (exclude_from_capture)
    excluded.insert(window);
  else
    excluded.erase(window);
  return true;
}

bool is_excluded_from_capture(std::uint64_t window) {
  std::lock_guard lock(mutex);
  return excluded.count(window) > 0;
}

}  // namespace murvela::os
