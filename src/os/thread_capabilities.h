#pragma once

namespace murvela::os {

// Takes CAP_SYS_NICE from the calling thread's effective, permitted and inheritable sets, for good. Linux
// keeps capabilities per thread and a new thread starts with its creator's, so every thread started from this
// one afterwards runs as an ordinary user's would: a real-time scheduling class is refused to it. The
// process's other threads keep theirs. True when the thread no longer holds it, also when it never did.
bool drop_thread_nice_capability();

}  // namespace murvela::os
