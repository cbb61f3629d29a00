#include "fuzz_target.h"
#include "os/process.h"

using namespace murvela;

// A process's stat, cmdline and exe link, split at the input's first two 0x01 bytes.
MURVELA_FUZZ_TARGET(process_records) {
  const auto first = input.find('\x01');
  const auto second = first == std::string_view::npos ? first : input.find('\x01', first + 1);
  const auto stat = input.substr(0, first);
  const auto cmdline =
      first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1);
  const auto exe = second == std::string_view::npos ? std::optional<std::string_view>()
                                                    : std::optional(input.substr(second + 1));
  const auto record = os::process_record(7, stat, cmdline, exe);
  MURVELA_FUZZ_CHECK(record.pid == 7);
}
