/*
 * Reads, writes and deletes secrets through QtKeychain jobs that run asynchronously. Each call
 * checks the key, sets up a job, connects the callback and starts the job; the answer arrives when
 * the job finishes. The jobs hold copies of what they need and no pointer to the store, so a store
 * may go away while one is running.
 */
#include "os/secrets/secret_store.h"

#include <qt6keychain/keychain.h>

#include <algorithm>

namespace murvela::os::secrets {

namespace {

constexpr std::size_t kMaxKeyLength = 200;

// The action is a Portuguese infinitive that completes the sentence, such as "ler" or "apagar".
Error keyring_error(const char* action, const std::string& key, const QKeychain::Job& job) {
  // The job's own text is the keyring's reason; it never holds the secret's value.
  return make_error(std::string("Não foi possível ") + action + " o segredo \"" + key +
                    "\" no cofre do sistema: " + job.errorString().toStdString());
}

template <typename JobType>
JobType* make_job(const std::string& service, const std::string& key) {
  auto* job = new JobType(QString::fromStdString(service));  // deletes itself once finished
  job->setAutoDelete(true);
  // Makes the job fail when there is no keyring, instead of storing the secret as plain text.
  job->setInsecureFallback(false);
  job->setKey(QString::fromStdString(key));
  return job;
}

}  // namespace

Result<void> check_secret_key(std::string_view key) {
  // The range leaves out the space and control characters, and also the bytes of non-ASCII UTF-8
  // text, whether char is signed or not.
  const bool printable = std::all_of(key.begin(), key.end(), [](char c) { return c > 0x20 && c < 0x7f; });
  if (key.empty() || key.size() > kMaxKeyLength || !printable)
    return make_error("Chave de segredo inválida: use de 1 a 200 caracteres ASCII visíveis.");
  return {};
}

void SecretStore::read(const std::string& key,
                       std::function<void(Result<std::optional<std::string>>)> done) const {
  // With a bad key the callback runs before this method returns; otherwise it runs later, from the
  // event loop.
  if (auto checked = check_secret_key(key); !checked) return done(checked.take_error());
  auto* job = make_job<QKeychain::ReadPasswordJob>(service_, key);
  QObject::connect(job, &QKeychain::Job::finished, [key, done = std::move(done)](QKeychain::Job* finished) {
    auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
    // A missing entry is a success with an empty optional, so callers can tell it from a keyring
    // that failed.
    if (read->error() == QKeychain::EntryNotFound) return done(std::optional<std::string>());
    if (read->error() != QKeychain::NoError) return done(keyring_error("ler", key, *read));
    done(std::optional<std::string>(read->textData().toStdString()));
  });
  job->start();
}

void SecretStore::write(const std::string& key, const std::string& value,
                        std::function<void(Result<void>)> done) const {
  if (auto checked = check_secret_key(key); !checked) return done(checked.take_error());
  auto* job = make_job<QKeychain::WritePasswordJob>(service_, key);
  // The value must be valid UTF-8, as it passes through QString here and again in read().
  job->setTextData(QString::fromStdString(value));
  QObject::connect(job, &QKeychain::Job::finished, [key, done = std::move(done)](QKeychain::Job* finished) {
    if (finished->error() != QKeychain::NoError) return done(keyring_error("guardar", key, *finished));
    done(Result<void>());
  });
  job->start();
}

void SecretStore::remove(const std::string& key, std::function<void(Result<void>)> done) const {
  if (auto checked = check_secret_key(key); !checked) return done(checked.take_error());
  auto* job = make_job<QKeychain::DeletePasswordJob>(service_, key);
  QObject::connect(job, &QKeychain::Job::finished, [key, done = std::move(done)](QKeychain::Job* finished) {
    // An entry that is already gone counts as deleted, so removing twice succeeds.
    if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
      return done(keyring_error("apagar", key, *finished));
    done(Result<void>());
  });
  job->start();
}

}  // namespace murvela::os::secrets
