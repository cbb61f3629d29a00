#include "shell/app_address.h"

#include "fuzz_target.h"

using namespace murvela;

// An address a page sits at or asks for, told apart from the app's own.
MURVELA_FUZZ_TARGET(app_address) {
  const QUrl url(QString::fromUtf8(input.data(), qsizetype(input.size())));
  if (shell::is_app_url(url))
    MURVELA_FUZZ_CHECK(url.scheme() == shell::kSecureScheme || url.scheme() == shell::kPlainScheme);
}
