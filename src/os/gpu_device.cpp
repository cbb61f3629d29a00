/*
 * Looks for graphics device files by name, without opening any of them.
 */
#include "os/gpu_device.h"

#include <system_error>

namespace murvela::os {

bool has_gpu_device(const std::filesystem::path& dri_folder, const std::filesystem::path& nvidia_control) {
  std::error_code error;
  if (std::filesystem::exists(nvidia_control, error)) return true;
  // A missing or unreadable folder sets the error, which ends the loop and counts as no device.
  for (std::filesystem::directory_iterator it(dri_folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("card") || name.starts_with("renderD")) return true;
  }
  return false;
}

}  // namespace murvela::os
