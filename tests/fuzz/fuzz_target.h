#pragma once

// One fuzz target: MURVELA_FUZZ_TARGET(name) { ... input ... } is a function over the bytes of one input. In
// a fuzzer build (MURVELA_FUZZER, one target per program) it is libFuzzer's entry; in the native tests every
// target registers itself by name, so the inputs kept in corpus/<name>/ are replayed through it.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace murvela::fuzz {

using Target = void (*)(std::string_view input);
bool register_target(const char* name, Target target);

}  // namespace murvela::fuzz

#ifdef MURVELA_FUZZER
#define MURVELA_FUZZ_TARGET(name)                                                     \
  static void murvela_fuzz_##name(std::string_view input);                            \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    murvela_fuzz_##name(std::string_view(reinterpret_cast<const char*>(data), size)); \
    return 0;                                                                         \
  }                                                                                   \
  static void murvela_fuzz_##name(std::string_view input)
#else
#define MURVELA_FUZZ_TARGET(name)                                     \
  static void murvela_fuzz_##name(std::string_view input);            \
  [[maybe_unused]] static const bool murvela_fuzz_registered_##name = \
      murvela::fuzz::register_target(#name, murvela_fuzz_##name);     \
  static void murvela_fuzz_##name(std::string_view input)
#endif

// A property a target checks: a failure is a crash the fuzzer reports with its input.
#define MURVELA_FUZZ_CHECK(condition)   \
  do {                                  \
    if (!(condition)) __builtin_trap(); \
  } while (0)
