#pragma once

// The network half of the updater: asks the manifest endpoints in order and downloads an archive, verifying
// its signature before anyone may use the bytes. Runs on the Qt event loop's thread.

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/plugins/updater/minisign.h"
#include "shell/plugins/updater/update_manifest.h"

class QNetworkAccessManager;

namespace murvela::updater {

struct DownloadProgress {
  enum class Kind { started, progress, finished } kind;
  std::optional<std::uint64_t> length;  // content length when started, chunk length when progressing
};

class UpdateClient : public QObject {
  Q_OBJECT

 public:
  UpdateClient();
  ~UpdateClient() override;

  // The first endpoint that answers with a valid manifest decides; an endpoint that fails (network, status,
  // format) hands over to the next. Nothing newer than `current` gives nothing. Every endpoint failing is an
  // error.
  void check(std::vector<std::string> endpoints, Version current,
             std::function<void(Result<std::optional<UpdateManifest>>)> done);

  // Downloads the archive and verifies its signature with the key; only verified bytes reach done. Progress:
  // started (content length if known), then one call per chunk, then finished once the signature holds.
  void download(const UpdateManifest& manifest, const PublicKey& key,
                std::function<void(const DownloadProgress&)> progress,
                std::function<void(Result<QByteArray>)> done);

 private:
  void check_next(std::shared_ptr<struct CheckState> state);

  std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace murvela::updater
