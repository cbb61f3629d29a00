/*
 * Gives pages the update commands: check, download, install and both in one. A check stores the
 * found update in the resource table under the calling window and answers with its rid; the other
 * commands look it up by that rid. Downloading fills in the update's verified bytes, and
 * installing refuses to run until they are there. The handlers share one UpdaterState, whose
 * client and own-executable result are set in setup, so setup has to run before a command.
 */
#include "shell/plugins/updater/updater_plugin.h"

#include "app_context.h"
#include "base/log.h"
#include "os/own_executable.h"
#include "shell/args.h"
#include "shell/plugins/updater/update_client.h"
#include "shell/plugins/updater/update_installer.h"

namespace murvela::plugins {

namespace {

constexpr char kLogTarget[] = "murvela_lib::updater";

// A found update; the bytes are set only once their signature was verified.
struct FoundUpdate {
  updater::UpdateManifest manifest;
  // Shared, so an install running on a worker thread keeps the bytes alive on its own, whatever
  // happens to the resource entry.
  std::shared_ptr<QByteArray> verified;
  // True from the start of a download until its result arrives; a second download of the same
  // update is refused meanwhile.
  bool busy = false;
};

struct UpdaterState {
  std::shared_ptr<ResourceTable> resources;
  std::unique_ptr<updater::UpdateClient> client;
  // Kept as a Result so that a failed lookup does not stop the plugin from starting: checks and
  // downloads still work, and install reports the stored error.
  Result<os::OwnExecutable> own = make_error("not started");
};

// A start of unknown length sends an empty data object, so the page must not count on
// contentLength. Finished carries no data at all.
Json progress_payload(std::uint64_t rid, const updater::DownloadProgress& progress) {
  using Kind = updater::DownloadProgress::Kind;
  switch (progress.kind) {
    case Kind::started:
      return {{"rid", rid},
              {"event", "Started"},
              {"data", progress.length ? Json{{"contentLength", *progress.length}} : Json::object()}};
    case Kind::progress:
      return {{"rid", rid}, {"event", "Progress"}, {"data", {{"chunkLength", progress.length.value_or(0)}}}};
    case Kind::finished:
      break;
  }
  return {{"rid", rid}, {"event", "Finished"}};
}

// Downloads and verifies (main thread), then calls next with the verified bytes.
void download(const shell::CallContext& call, const std::shared_ptr<UpdaterState>& state, std::uint64_t rid,
              const std::shared_ptr<FoundUpdate>& update, shell::Responder responder,
              std::function<void(shell::Responder)> next) {
  if (update->busy) return responder.reject("A atualização já está sendo baixada.");
  // An update that was downloaded before goes straight to the next step, without another transfer
  // or progress events.
  if (update->verified) return next(std::move(responder));
  // The key is parsed before busy is set; the other way round, a malformed key would leave the
  // update marked as busy and block later attempts.
  auto key = updater::parse_public_key(call.app.context().updater.pubkey);
  if (!key) return responder.reject(key.error());
  update->busy = true;
  shell::AppHandle& app = call.app;
  // The callbacks run after this function may have returned, so they hold copies of the window
  // label, the responder and the shared update.
  state->client->download(
      update->manifest, *key,
      [&app, window = call.window_label, rid](const updater::DownloadProgress& progress) {
        (void)app.emit_event_to(window, kUpdaterProgressEvent, progress_payload(rid, progress));
      },
      [update, responder, next = std::move(next),
       version = update->manifest.version](Result<QByteArray> bytes) mutable {
        // Cleared on success and failure alike, so a refused download can be tried again with the
        // same rid.
        update->busy = false;
        if (!bytes) {
          log::warn(kLogTarget, "update " + version + " refused: " + bytes.error());
          return responder.reject(bytes.error());
        }
        update->verified = std::make_shared<QByteArray>(std::move(*bytes));
        next(std::move(responder));
      });
}

// Installs the verified bytes on a worker thread.
void install(const shell::CallContext& call, const std::shared_ptr<UpdaterState>& state,
             const std::shared_ptr<FoundUpdate>& update, shell::Responder responder) {
  if (!update->verified) return responder.reject("A atualização ainda não foi baixada.");
  if (!state->own) return responder.reject("Falha ao instalar a atualização: " + state->own.error());
  // The update goes into the folder of the running executable, while the name the archive must
  // contain comes from the program's identity.
  const auto folder = state->own->path.parent_path();
  const std::string executable = call.app.context().identity.executable_name;
  // Unpacking and moving files blocks, hence the worker. The view passed to install_archive does
  // not own its bytes; the captured pointer keeps them valid until the call returns.
  call.app.spawn(
      [bytes = update->verified, folder, executable, responder, version = update->manifest.version] {
        auto installed = updater::install_archive(
            std::string_view(bytes->constData(), std::size_t(bytes->size())), folder, executable);
        if (installed)
          log::info(kLogTarget, "update " + version + " installed");
        else
          log::error(kLogTarget, installed.error());
        responder.answer(std::move(installed));
      });
}

using UpdateFunction = std::function<void(const shell::CallContext&, std::uint64_t rid,
                                          const std::shared_ptr<FoundUpdate>&, shell::Responder)>;

// Registers a command that acts on a found update. The lookup comes first, and its error is the
// answer for an unusable rid; the body runs, and args["rid"] is read, only after it succeeded.
void on_update(shell::Plugin& plugin, const std::shared_ptr<UpdaterState>& state, const char* function,
               UpdateFunction body) {
  plugin.add(function, [state, function, body](const shell::CallContext& call, const Json& args,
                                               shell::Responder responder) {
    auto update = state->resources->get<FoundUpdate>(call.window_label, function, args);
    if (!update) return responder.reject(update.error());
    body(call, args["rid"].get<std::uint64_t>(), *update, std::move(responder));
  });
}

}  // namespace

shell::Plugin updater_plugin(std::shared_ptr<ResourceTable> resources) {
  shell::Plugin plugin{"updater"};
  auto state = std::make_shared<UpdaterState>();
  state->resources = std::move(resources);
  plugin.setup = [state](shell::AppHandle&) -> Result<void> {
    state->client = std::make_unique<updater::UpdateClient>();
    state->own = os::read_own_executable();
    return {};
  };
  // The lambdas keep the state itself alive, so the client has to be dropped explicitly here.
  plugin.teardown = [state](shell::AppHandle&) { state->client.reset(); };

  plugin.add("check", [state](const shell::CallContext& call, const Json&, shell::Responder responder) {
    const auto& context = call.app.context();
    const auto current = updater::parse_version(context.identity.version);
    if (!current) return responder.reject("versão do programa inválida: " + context.identity.version);
    state->client->check(
        context.updater.endpoints, *current,
        [state, responder, window = call.window_label,
         current_version = context.identity.version](Result<std::optional<updater::UpdateManifest>> found) {
          if (!found) return responder.reject(found.error());
          // No newer version is a normal outcome, answered with null rather than an error.
          if (!*found) return responder.resolve(nullptr);
          auto update = std::make_shared<FoundUpdate>(FoundUpdate{std::move(**found), nullptr, false});
          const auto& manifest = update->manifest;
          Json answer{{"version", manifest.version},
                      {"currentVersion", current_version},
                      {"date", manifest.pub_date ? Json(*manifest.pub_date) : Json(nullptr)},
                      {"body", manifest.notes ? Json(*manifest.notes) : Json(nullptr)}};
          // From here on the table knows the update under this window's label, the same label
          // on_update passes when it looks the rid up.
          answer["rid"] = state->resources->add(window, update);
          responder.resolve(std::move(answer));
        });
  });
  on_update(plugin, state, "download",
            [state](const shell::CallContext& call, std::uint64_t rid,
                    const std::shared_ptr<FoundUpdate>& update, shell::Responder responder) {
              download(call, state, rid, update, std::move(responder),
                       [](shell::Responder r) { r.resolve(); });
            });
  on_update(plugin, state, "install",
            [state](const shell::CallContext& call, std::uint64_t, const std::shared_ptr<FoundUpdate>& update,
                    shell::Responder responder) { install(call, state, update, std::move(responder)); });
  // Chains both steps through download's next callback. The callback copies the call, since
  // install needs it after this handler has returned.
  on_update(plugin, state, "download_and_install",
            [state](const shell::CallContext& call, std::uint64_t rid,
                    const std::shared_ptr<FoundUpdate>& update, shell::Responder responder) {
              download(
                  call, state, rid, update, std::move(responder),
                  [call, state, update](shell::Responder r) { install(call, state, update, std::move(r)); });
            });
  return plugin;
}

}  // namespace murvela::plugins
