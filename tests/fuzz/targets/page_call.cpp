#include "fuzz_target.h"
#include "shell/args.h"

using namespace murvela;

// A page call's argument text, as the bridge reads it, and its answer written back as the relay does.
MURVELA_FUZZ_TARGET(page_call) {
  const auto args = shell::read_page_args("set_size", input);
  if (!args) return;
  MURVELA_FUZZ_CHECK(args->is_object());
  (void)args->dump();
  (void)shell::arg<double>("set_size", *args, "width");
}
