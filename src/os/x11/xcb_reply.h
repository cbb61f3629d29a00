#pragma once

// xcb hands each reply, event and error in memory the caller frees; holding it here frees it on every path.

#include <cstdlib>
#include <memory>

namespace murvela::os::x11 {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
  return Reply<T>(raw, &std::free);
}

}  // namespace murvela::os::x11
