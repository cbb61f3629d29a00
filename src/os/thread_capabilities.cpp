#include "os/thread_capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace murvela::os {

bool drop_thread_nice_capability() {
  // The raw calls act on the calling thread alone, which is the point here.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  constexpr auto kBit = CAP_TO_MASK(CAP_SYS_NICE);
  auto& word = data[CAP_TO_INDEX(CAP_SYS_NICE)];
  if (!((word.effective | word.permitted | word.inheritable) & kBit)) return true;
  word.effective &= ~kBit;
  word.permitted &= ~kBit;
  word.inheritable &= ~kBit;
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace murvela::os
