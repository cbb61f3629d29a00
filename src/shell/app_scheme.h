#pragma once

#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <string>

#include "asset_cache.h"
#include "base/window_record.h"
#include "shell/app_address.h"

namespace murvela::shell {

// Must run before the QApplication exists.
void register_app_schemes();

// The address of an app page ("index.html", "index.html?overlay=1") under a scheme form.
QUrl app_page_url(const std::string& page, SchemeForm form);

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
