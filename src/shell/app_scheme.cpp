#include "shell/app_scheme.h"

#include <QBuffer>
#include <QPointer>
#include <QThreadPool>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "embedded_assets.h"

namespace murvela::shell {
namespace {

bool is_page_route(const std::string& path) {
  const auto slash = path.rfind('/');
  return path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos;
}

// A read-only view of cached bytes that keeps them alive while the engine reads it.
class CachedBuffer : public QBuffer {
 public:
  CachedBuffer(config::AssetCache::Bytes bytes, QObject* parent) : QBuffer(parent), bytes_(std::move(bytes)) {
    const QByteArray view = QByteArray::fromRawData(bytes_->data(), static_cast<qsizetype>(bytes_->size()));
    setData(view);
    open(QIODevice::ReadOnly);
  }

 private:
  config::AssetCache::Bytes bytes_;
};

void answer(QWebEngineUrlRequestJob* job, const std::string& key, config::AssetCache::Bytes bytes) {
  if (!bytes) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(QByteArray(config::content_type_for(key).data()), new CachedBuffer(std::move(bytes), job));
}

}  // namespace

void register_app_schemes() {
  // Neither form may reach file: addresses: the pages read nothing from disk but their own assets, and a
  // script that got into one must not read the user's files.
  QWebEngineUrlScheme secure(kSecureScheme);
  secure.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  secure.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(secure);

  QWebEngineUrlScheme plain(kPlainScheme);
  plain.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  plain.setFlags(QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(plain);
}

QUrl app_page_url(const std::string& page, SchemeForm form) {
  const QString scheme = form == SchemeForm::secure ? kSecureScheme : kPlainScheme;
  QString path = QString::fromStdString(page);
  if (!path.startsWith('/')) path.prepend('/');
  return QUrl(scheme + "://" + kAppHost + path);
}

AppSchemeHandler::AppSchemeHandler(const config::EmbeddedAssets& assets, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), cache_(assets) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != kAppHost || job->requestMethod() != "GET") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // The key is the path exactly as requested; the table holds every file under its own path. A path that
  // names no file (no extension, like "/" or "/i/CODE") is a page route and gets the entry document.
  std::string key = url.path(QUrl::FullyDecoded).toStdString();
  if (!cache_.has(key) && is_page_route(key)) key = "/index.html";
  if (auto bytes = cache_.ready(key)) {
    answer(job, key, std::move(bytes));
    return;
  }
  // The job may be cancelled (and deleted) while the worker decompresses: answer only a job still alive, on
  // the thread that owns it.
  QPointer<QWebEngineUrlRequestJob> pending(job);
  workers_.start([this, pending, key] {
    auto bytes = cache_.get(key);
    QMetaObject::invokeMethod(this, [pending, key, bytes = std::move(bytes)]() mutable {
      if (pending) answer(pending, key, std::move(bytes));
    });
  });
}

}  // namespace murvela::shell
