/*
 * Lets a page show notifications and hear of clicks on them. The notify command checks the
 * options, passes them to the client and, when the server's id arrives, remembers which window
 * asked and what to send back. A click looks that id up and emits the stored data to that window.
 * Setup must run before notify, since it creates the client.
 */
#include "shell/plugins/notification/notification_plugin.h"

#include <map>

#include "app_context.h"
#include "shell/args.h"
#include "shell/plugins/notification/notification_client.h"

namespace murvela::plugins {

namespace {

struct Shown {
  std::string window;
  Json action;
};

struct NotificationState {
  std::unique_ptr<notification::NotificationClient> client;
  // Keyed by the server's id. An entry is added once the server has answered, and stays after a
  // click until the closed signal removes it.
  std::map<std::uint32_t, Shown> shown;
};

Result<Json> read_options(const Json& args) {
  auto options = shell::arg<Json>("notify", args, "options");
  if (!options) return options.take_error();
  if (!options->is_object()) return make_error(shell::argument_error("notify", "options", "expected a map"));
  auto title = shell::arg<std::string>("notify", *options, "title");
  if (!title) return title.take_error();
  auto body = shell::arg<std::optional<std::string>>("notify", *options, "body");
  if (!body) return body.take_error();
  auto extra = shell::arg<std::optional<Json>>("notify", *options, "extra");
  if (!extra) return extra.take_error();
  // A body or extra without a value becomes an explicit null, so the click event has the same keys
  // whatever the page left out.
  return Json{{"title", *title},
              {"body", *body ? Json(**body) : Json(nullptr)},
              {"extra", *extra ? **extra : Json(nullptr)}};
}

}  // namespace

shell::Plugin notification_plugin() {
  shell::Plugin plugin{"notification"};
  auto state = std::make_shared<NotificationState>();
  plugin.setup = [state](shell::AppHandle& app) -> Result<void> {
    state->client = std::make_unique<notification::NotificationClient>();
    // The callbacks hold the state that owns their client, a cycle that teardown breaks by
    // resetting the client.
    state->client->on_clicked = [state, &app](std::uint32_t id) {
      const auto it = state->shown.find(id);
      // An id without an entry, such as that of another program's notification, is ignored.
      if (it != state->shown.end())
        (void)app.emit_event_to(it->second.window, kNotificationActionEvent, it->second.action);
    };
    state->client->on_closed = [state](std::uint32_t id) { state->shown.erase(id); };
    return {};
  };
  plugin.teardown = [state](shell::AppHandle&) { state->client.reset(); };

  plugin.sync("is_permission_granted",
              [](const shell::CallContext&, const Json&) -> Result<Json> { return Json(true); });
  plugin.sync("request_permission",
              [](const shell::CallContext&, const Json&) -> Result<Json> { return Json("granted"); });
  plugin.add("notify", [state](const shell::CallContext& call, const Json& args, shell::Responder responder) {
    auto options = read_options(args);
    if (!options) return responder.reject(options.error());
    const std::optional<std::string> body =
        (*options)["body"].is_string() ? std::optional((*options)["body"].get<std::string>()) : std::nullopt;
    state->client->notify(
        call.app.context().identity.product_name, (*options)["title"].get<std::string>(), body,
        [state, responder, window = call.window_label, action = *options](Result<std::uint32_t> id) mutable {
          if (!id) return responder.reject(id.error());
          // For id 7 and just a title "A", a click sends title "A", body null, extra null and id
          // 7.
          action["id"] = *id;
          state->shown[*id] = Shown{window, std::move(action)};
          responder.resolve();
        });
  });
  return plugin;
}

}  // namespace murvela::plugins
