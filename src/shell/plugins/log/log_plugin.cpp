#include "shell/plugins/log/log_plugin.h"

#include <string>

#include "shell/args.h"

namespace murvela::log {

Result<Level> level_from_page(std::int64_t number) {
  switch (number) {
    case 1:
      return Level::trace;
    case 2:
      return Level::debug;
    case 3:
      return Level::info;
    case 4:
      return Level::warn;
    case 5:
      return Level::error;
    default:
      return make_error("invalid log level " + std::to_string(number) + ": expected 1 to 5");
  }
}

shell::Plugin log_plugin(Settings settings) {
  shell::Plugin plugin{"log"};
  plugin.setup = [settings](shell::AppHandle& app) mutable -> Result<void> {
    auto folder = app.app_log_dir();
    if (!folder) return folder.take_error();
    settings.folder = *folder;
    return start(settings);
  };
  plugin.sync("log", [](const shell::CallContext&, const Json& args) -> Result<Json> {
    auto number = shell::arg<std::int64_t>("log", args, "level");
    if (!number) return number.take_error();
    auto level = level_from_page(*number);
    if (!level) return level.take_error();
    auto message = shell::arg<std::string>("log", args, "message");
    if (!message) return message.take_error();
    write(*level, "webview", *message);
    return Json(nullptr);
  });
  plugin.teardown = [](shell::AppHandle&) { flush(); };
  return plugin;
}

}  // namespace murvela::log
