#pragma once

#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <string>

#include "asset_cache.h"
#include "base/window_record.h"

namespace murvela::shell {

// The app's own scheme in its two forms, two origins: "murvela://app" (registered secure: the main window and
// the call widget) and "murvela-plain://app" (the overlay and the party widget).
inline constexpr char kSecureScheme[] = "murvela";
inline constexpr char kPlainScheme[] = "murvela-plain";
inline constexpr char kAppHost[] = "app";

// Must run before the QApplication exists.
void register_app_schemes();

// The address of an app page ("index.html", "index.html?overlay=1") under a scheme form.
QUrl app_page_url(const std::string& page, SchemeForm form);

// Whether an address is a page of the app's own: either scheme form with the app's host, or the development
// server when the build loads from it.
bool is_app_url(const QUrl& url);
void allow_dev_server_origin(const QUrl& origin);

// Answers the app scheme's requests from the embedded asset table. An asset is decompressed once, on a worker
// thread, and served from memory from then on; the UI thread only hands out bytes that are ready.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  AppSchemeHandler(const config::EmbeddedAssets& assets, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  config::AssetCache cache_;
  QThreadPool workers_;  // last, so it waits for its decompressions before the cache goes
};

}  // namespace murvela::shell
