#include <string>

#include "fuzz_target.h"
#include "native_share/capture_lists.h"

using namespace murvela;

// A window id as the page sends it; one read back from its own text is the same id.
MURVELA_FUZZ_TARGET(window_ids) {
  const auto id = share::parse_window_handle(input);
  if (!id) return;
  MURVELA_FUZZ_CHECK(share::parse_window_handle(std::to_string(*id)) == id);
}
