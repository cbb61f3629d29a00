#include "shell/plugins/store/store_file.h"

#include "fuzz_target.h"

using namespace murvela;

// A preferences file's text; what it holds is written back as a save does.
MURVELA_FUZZ_TARGET(store_file) {
  const auto values = store::parse_store_text(input);
  if (!values) return;
  MURVELA_FUZZ_CHECK(values->is_object());
  (void)values->dump(2, ' ', false, Json::error_handler_t::replace);
  Json copy = *values;
  MURVELA_FUZZ_CHECK(copy == *values);
}
