/*
 * Feeds arbitrary bytes to the accelerator parser; a refusal must carry the Portuguese prefix.
 */
#include "os/x11/accelerator.h"

#include "fuzz_target.h"

using namespace murvela;

MURVELA_FUZZ_TARGET(accelerator) {
  const auto accelerator = os::x11::parse_accelerator(input);
  if (!accelerator) MURVELA_FUZZ_CHECK(accelerator.error().starts_with("Atalho inválido: "));
}
