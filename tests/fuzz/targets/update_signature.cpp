#include "fuzz_target.h"
#include "shell/plugins/updater/minisign.h"

using namespace murvela;

// The input as a public key, and as a signature over a fixed archive under a key of its own.
MURVELA_FUZZ_TARGET(update_signature) {
  (void)updater::parse_public_key(input);
  (void)updater::base64_decode(input);
  updater::PublicKey key;
  key.key_id = {1, 2, 3, 4, 5, 6, 7, 8};
  MURVELA_FUZZ_CHECK(!updater::verify_signature(key, input, "not really an archive").ok());
}
