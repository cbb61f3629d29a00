#pragma once

#include <QUrl>

namespace murvela::shell {

// The app's own scheme in its two forms, two origins: "murvela://app" (registered secure: the main window and
// the call widget) and "murvela-plain://app" (the overlay and the party widget).
inline constexpr char kSecureScheme[] = "murvela";
inline constexpr char kPlainScheme[] = "murvela-plain";
inline constexpr char kAppHost[] = "app";

// Whether an address is a page of the app's own: either scheme form with the app's host, or the development
// server when the build loads from it.
bool is_app_url(const QUrl& url);
// Whether two addresses are of one origin: the same scheme, host and port.
bool same_origin(const QUrl& a, const QUrl& b);
void allow_dev_server_origin(const QUrl& origin);

}  // namespace murvela::shell
