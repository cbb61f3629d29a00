/*
 * Gives pages read, write and delete access to the program's secret store. Each command checks its
 * arguments, starts the operation and answers through the responder from the store's callback. The
 * store is created in setup, so commands must not run before it.
 */
#include "shell/plugins/secrets/secrets_plugin.h"

#include "app_context.h"
#include "os/secrets/secret_store.h"
#include "shell/args.h"

namespace murvela::plugins {

shell::Plugin secrets_plugin() {
  shell::Plugin plugin{"secrets"};
  // The commands are registered before the store exists, so they share this slot, which setup
  // fills once the app's identifier is at hand.
  auto store = std::make_shared<std::unique_ptr<os::secrets::SecretStore>>();
  plugin.setup = [store](shell::AppHandle& app) -> Result<void> {
    *store = std::make_unique<os::secrets::SecretStore>(app.context().identity.identifier);
    return {};
  };
  plugin.add("get", [store](const shell::CallContext&, const Json& args, shell::Responder responder) {
    auto key = shell::arg<std::string>("get", args, "key");
    if (!key) return responder.reject(key.error());
    (*store)->read(*key, [responder](Result<std::optional<std::string>> value) {
      if (!value) return responder.reject(value.error());
      // Null means the key has no value, which the page can tell apart from a stored empty text.
      responder.resolve(*value ? Json(**value) : Json(nullptr));
    });
  });
  plugin.add("set", [store](const shell::CallContext&, const Json& args, shell::Responder responder) {
    auto key = shell::arg<std::string>("set", args, "key");
    if (!key) return responder.reject(key.error());
    // The argument error of a value of the wrong type describes the value; name only the key's problem
    // instead.
    const Json* value = args.is_object() && args.contains("value") ? &args["value"] : nullptr;
    // An absent value, null or a number is refused with one fixed message; an empty string is
    // accepted.
    if (!value || !value->is_string())
      return responder.reject(shell::argument_error("set", "value", "expected a string"));
    (*store)->write(*key, value->get<std::string>(),
                    [responder](Result<void> done) { responder.answer(std::move(done)); });
  });
  plugin.add("delete", [store](const shell::CallContext&, const Json& args, shell::Responder responder) {
    auto key = shell::arg<std::string>("delete", args, "key");
    if (!key) return responder.reject(key.error());
    (*store)->remove(*key, [responder](Result<void> done) { responder.answer(std::move(done)); });
  });
  return plugin;
}

}  // namespace murvela::plugins
