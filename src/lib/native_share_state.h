#pragma once

#include <memory>
#include <mutex>

namespace murvela::lib {

// How a running share is told to stop; native screen sharing derives its handle from this.
class ShareStopHandleBase {
 public:
  virtual ~ShareStopHandleBase() = default;
};

// The running share's stop handle, behind its lock. Managed by the shell from start-up on; only the two share
// commands touch it, and the lock is held only to test, store or take the handle.
struct NativeShareState {
  std::mutex lock;
  std::unique_ptr<ShareStopHandleBase> stop_handle;
};

}  // namespace murvela::lib
