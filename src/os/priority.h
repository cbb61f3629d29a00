#pragma once

#include <cstdint>
#include <filesystem>

namespace murvela::os {

// Scheduling priority of a whole process. Linux keeps the nice value per thread, so every thread is changed.
enum class PriorityClass {
  normal,        // nice 0
  above_normal,  // nice -5: raising it needs CAP_SYS_NICE or a matching RLIMIT_NICE, else the change fails
};

int nice_value(PriorityClass priority);

// True when every thread of the process took the new value; false when the process is gone or refuses.
bool set_process_priority(std::uint32_t pid, PriorityClass priority,
                          const std::filesystem::path& proc_root = "/proc");

}  // namespace murvela::os
