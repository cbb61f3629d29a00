#include "native_share/room/library_cores.h"

#include <dlfcn.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

extern "C" long __sysconf(int name) noexcept;  // glibc's own, which this program's sysconf forwards to

namespace murvela::share::room {
namespace {

std::atomic<const void*> g_library_base{nullptr};

long usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
  return CPU_COUNT(&set);
}

bool asked_by_library(const void* caller) {
  const void* base = g_library_base.load(std::memory_order_acquire);
  return base != nullptr && loaded_object_base(caller) == base;
}

}  // namespace

long cores_shown_to_library(long online, long usable) {
  long cores = online;
  if (usable > 0) cores = std::min(cores, usable);
  return std::clamp(cores, 1L, kLibraryCoreCeiling);
}

void answer_core_count_for(const void* library_base) {
  g_library_base.store(library_base, std::memory_order_release);
}

const void* loaded_object_base(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0) return nullptr;
  return info.dli_fbase;
}

}  // namespace murvela::share::room

// The program's executable exports this (see the room's CMakeLists.txt), so the library, loaded later, binds
// its calls here ahead of the C library's.
extern "C" long sysconf(int name) noexcept {
  const long value = __sysconf(name);
  if ((name == _SC_NPROCESSORS_ONLN || name == _SC_NPROCESSORS_CONF) && value > 0 &&
      murvela::share::room::asked_by_library(__builtin_return_address(0)))
    return murvela::share::room::cores_shown_to_library(value, murvela::share::room::usable_cores());
  return value;
}
