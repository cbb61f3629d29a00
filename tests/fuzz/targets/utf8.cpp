#include "base/utf8.h"

#include "base/json.h"
#include "fuzz_target.h"

using namespace murvela;

// What the lossy reading gives is UTF-8 that reads back unchanged and that JSON takes as text.
MURVELA_FUZZ_TARGET(utf8) {
  const std::string text = utf8_lossy(input);
  MURVELA_FUZZ_CHECK(utf8_lossy(text) == text);
  (void)Json(text).dump();
}
