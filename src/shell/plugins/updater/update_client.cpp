/*
 * Fetches update manifests and archives with Qt's network classes and reports through callbacks. A
 * check walks the endpoint list one request at a time, carrying its position and last error in a
 * shared CheckState from one reply to the next. A download gathers the archive in memory, since
 * the signature covers all of it, and hands the bytes over only after verify_signature accepts
 * them.
 */
#include "shell/plugins/updater/update_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace murvela::updater {

namespace {

constexpr int kManifestTimeoutMs = 30'000;
constexpr int kDownloadTimeoutMs = 30'000;  // without any data
// 1 MiB, the most that is taken from a manifest reply for parsing.
constexpr qint64 kMaxManifestBytes = 1 << 20;

QNetworkRequest request_for(const std::string& url, int timeout_ms) {
  QNetworkRequest request{QUrl(QString::fromStdString(url))};
  // Redirects are followed, but not from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(timeout_ms);
  request.setRawHeader("Accept", "application/json");
  return request;
}

// An empty string means success. A reply without an HTTP status reads as 0 and so counts as a
// failure.
std::string reply_error(QNetworkReply& reply) {
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply.error() != QNetworkReply::NoError) return reply.errorString().toStdString();
  if (status < 200 || status > 299) return "HTTP " + std::to_string(status);
  return {};
}

}  // namespace

struct CheckState {
  std::vector<std::string> endpoints;
  std::size_t next = 0;
  Version current;
  std::string last_error;
  std::function<void(Result<std::optional<UpdateManifest>>)> done;
};

UpdateClient::UpdateClient() : network_(std::make_unique<QNetworkAccessManager>()) {}
// Defined here, where QNetworkAccessManager is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
UpdateClient::~UpdateClient() = default;

void UpdateClient::check(std::vector<std::string> endpoints, Version current,
                         std::function<void(Result<std::optional<UpdateManifest>>)> done) {
  auto state = std::make_shared<CheckState>();
  state->endpoints = std::move(endpoints);
  state->current = std::move(current);
  state->done = std::move(done);
  check_next(std::move(state));
}

// Each failed reply calls this again for the next endpoint. With A answering 500 and B timing out,
// next goes from 0 to 2 and done gets only B's error. An empty list calls done before check
// returns.
void UpdateClient::check_next(std::shared_ptr<CheckState> state) {
  if (state->next >= state->endpoints.size()) {
    return state->done(
        make_error("Não foi possível procurar atualizações: " +
                   (state->last_error.empty() ? std::string("nenhum endereço") : state->last_error)));
  }
  const std::string endpoint = state->endpoints[state->next++];
  QNetworkReply* reply = network_->get(request_for(endpoint, kManifestTimeoutMs));  // owned by the manager
  connect(reply, &QNetworkReply::finished, this, [this, reply, state, endpoint] {
    // A reply must not be deleted inside its own signal, so Qt frees it later from the event loop.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // 204 means there is no update. It is handled first because reply_error accepts it as a
    // success, and its missing body would then go to the parser.
    if (reply->error() == QNetworkReply::NoError && status == 204)
      return state->done(std::optional<UpdateManifest>());
    std::string error = reply_error(*reply);
    if (error.empty()) {
      const QByteArray body = reply->read(kMaxManifestBytes);
      auto manifest = parse_manifest(std::string_view(body.constData(), std::size_t(body.size())));
      // A valid manifest ends the search even when its version is not newer; later endpoints are
      // not asked.
      if (manifest) return state->done(newer_than(std::move(manifest).value(), state->current));
      error = manifest.error();
    }
    state->last_error = endpoint + ": " + error;
    check_next(state);
  });
}

void UpdateClient::download(const UpdateManifest& manifest, const PublicKey& key,
                            std::function<void(const DownloadProgress&)> progress,
                            std::function<void(Result<QByteArray>)> done) {
  QNetworkReply* reply =
      network_->get(request_for(manifest.url, kDownloadTimeoutMs));  // owned by the manager
  // Shared because both handlers below use them after this method has returned.
  auto body = std::make_shared<QByteArray>();
  auto started = std::make_shared<bool>(false);
  // Reports the start once, from whichever handler runs first. It waits until then because the
  // content length comes with the reply's headers.
  const auto start = [reply, progress, started] {
    if (*started) return;
    *started = true;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    progress({DownloadProgress::Kind::started,
              length.isValid() ? std::optional<std::uint64_t>(length.toULongLong()) : std::nullopt});
  };
  connect(reply, &QNetworkReply::readyRead, this, [reply, body, progress, start] {
    start();
    const QByteArray chunk = reply->readAll();
    body->append(chunk);
    if (!chunk.isEmpty()) progress({DownloadProgress::Kind::progress, std::uint64_t(chunk.size())});
  });
  connect(reply, &QNetworkReply::finished, this,
          [reply, body, progress, start, done = std::move(done), signature = manifest.signature, key] {
            reply->deleteLater();
            if (const std::string error = reply_error(*reply); !error.empty())
              return done(make_error("Falha ao baixar a atualização: " + error));
            // An empty archive may never signal readyRead, so the start is reported here if it has
            // not been yet.
            start();
            // Takes whatever arrived after the last readyRead; without it the signature would be
            // checked over a shortened archive.
            if (const QByteArray rest = reply->readAll(); !rest.isEmpty()) {
              body->append(rest);
              progress({DownloadProgress::Kind::progress, std::uint64_t(rest.size())});
            }
            auto verified = verify_signature(key, signature,
                                             std::string_view(body->constData(), std::size_t(body->size())));
            if (!verified) return done(verified.take_error());
            // A 2500-byte archive in two chunks reports started 2500, progress 1000, progress
            // 1500, finished, and then done receives the bytes. A bad signature skips finished and
            // passes the error to done.
            progress({DownloadProgress::Kind::finished, std::nullopt});
            done(std::move(*body));
          });
}

}  // namespace murvela::updater
