/*
 * Offers the autostart entry to the page as three functions that answer at once. The entry can
 * only be built in setup, when the app's context is at hand, so setup and the functions share a
 * holder that starts empty. with_entry() wraps each function and answers with an error while the
 * holder is still empty.
 */
#include "shell/plugins/autostart/autostart_plugin.h"

#include "app_context.h"
#include "os/own_executable.h"
#include "shell/plugins/autostart/autostart_entry.h"

namespace murvela::plugins {

shell::Plugin autostart_plugin() {
  shell::Plugin plugin{"autostart"};
  // The functions are made before setup runs, so they hold this shared pointer and look inside at
  // call time; an optional captured by value would stay empty.
  auto entry = std::make_shared<std::optional<autostart::AutostartEntry>>();
  plugin.setup = [entry](shell::AppHandle& app) -> Result<void> {
    auto folder = autostart::autostart_folder();
    auto own = os::read_own_executable();
    // Returning an error would stop the whole start-up, too much for a missing autostart folder.
    if (!folder || !own) return {};  // calls will answer with the reason
    const auto& context = app.context();
    entry->emplace(*folder, context.identity.product_name, context.package.description, own->path);
    return {};
  };
  const auto with_entry = [entry](auto body) {
    return [entry, body](const shell::CallContext&, const Json&) -> Result<Json> {
      // The folder is looked up again only to recover the reason; if it is found now, the
      // executable's path is named as the cause. The entry is not filled in here, so calls go on
      // failing until the next start.
      if (!*entry) {
        auto folder = autostart::autostart_folder();
        if (!folder) return folder.take_error();
        return make_error("não foi possível achar o próprio programa");
      }
      return body(**entry);
    };
  };
  plugin.sync("enable", with_entry([](const autostart::AutostartEntry& e) -> Result<Json> {
                if (auto done = e.enable(); !done) return done.take_error();
                return Json(nullptr);
              }));
  plugin.sync("disable", with_entry([](const autostart::AutostartEntry& e) -> Result<Json> {
                if (auto done = e.disable(); !done) return done.take_error();
                return Json(nullptr);
              }));
  plugin.sync("is_enabled", with_entry([](const autostart::AutostartEntry& e) -> Result<Json> {
                return Json(e.is_enabled());
              }));
  return plugin;
}

}  // namespace murvela::plugins
