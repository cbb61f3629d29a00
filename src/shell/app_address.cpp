/*
 * Decides whether an address belongs to the app, against the fixed schemes and one process-wide
 * development origin.
 */
#include "shell/app_address.h"

namespace murvela::shell {
namespace {

QUrl& dev_server_origin() {
  static QUrl origin;
  return origin;
}

}  // namespace

void allow_dev_server_origin(const QUrl& origin) { dev_server_origin() = origin; }

bool is_app_url(const QUrl& url) {
  const QString scheme = url.scheme();
  if ((scheme == kSecureScheme || scheme == kPlainScheme) && url.host() == kAppHost &&
      url.userInfo().isEmpty())
    return true;
  // An origin that was never set is an invalid QUrl and matches nothing. Two addresses without a
  // port both report -1 and compare equal.
  const QUrl& dev = dev_server_origin();
  return dev.isValid() && scheme == dev.scheme() && url.host() == dev.host() && url.port() == dev.port();
}

bool same_origin(const QUrl& a, const QUrl& b) {
  return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

}  // namespace murvela::shell
