#pragma once

#include <pthread.h>

#include <string>
#include <string_view>

namespace murvela::share {

// Linux keeps at most 15 bytes of a thread's name and refuses a longer one outright, so the share's names
// ("native-share-pump", "native-share-audio") are cut to fit rather than lost.
inline void name_this_thread(std::string_view name) {
  const std::string cut(name.substr(0, 15));
  pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace murvela::share
