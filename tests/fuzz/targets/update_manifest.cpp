/*
 * Parses the input as an update manifest; an accepted one must have a signature, whatever its
 * version.
 */
#include "shell/plugins/updater/update_manifest.h"

#include "fuzz_target.h"

using namespace murvela;

MURVELA_FUZZ_TARGET(update_manifest) {
  auto manifest = updater::parse_manifest(input);
  if (!manifest) return;
  MURVELA_FUZZ_CHECK(!manifest->signature.empty());
  (void)updater::newer_than(*manifest, *updater::parse_version("0.1.172"));
}
