/*
 * Starts the log during set-up and lets pages write into it. Set-up finds the data and log
 * folders, makes sure both are folders, and only then starts the log; an error on the way goes
 * back to the shell. Page calls are checked argument by argument before a line is written, and
 * teardown flushes the log.
 */
#include "shell/plugins/log/log_plugin.h"

#include <string>
#include <vector>

#include "os/own_folder.h"
#include "shell/args.h"

namespace murvela::log {

// Takes the wide integer as sent, so 0, 6 or a negative number is refused by name instead of being
// cast to a level that does not exist.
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
  // Mutable because the folder is known only now and is filled into the lambda's own copy of the
  // settings.
  plugin.setup = [settings](shell::AppHandle& app) mutable -> Result<void> {
    auto data = app.app_data_dir();
    if (!data) return data.take_error();
    auto folder = app.app_log_dir();
    if (!folder) return folder.take_error();
    // A file where the data folder or the log folder belongs (a page once saved a store under that name)
    // goes aside, so the program still starts; the log says so once it runs.
    std::vector<std::string> moves;
    // The data folder comes first because the log folder lies inside it: a plain file in its place
    // would keep the inner one from being made.
    for (const auto& own : {*data, *folder}) {
      auto made = os::make_own_folder(own);
      if (!made) return made.take_error();
      // Success has two forms: an empty value when nothing was in the way, or the path the
      // obstructing file was moved to.
      if (*made)
        moves.push_back(own.filename().string() + " was not a folder; moved it aside as " +
                        (*made)->filename().string());
    }
    settings.folder = *folder;
    if (auto started = start(settings); !started) return started;
    // Held back until here because the log was not running when the files were moved.
    for (const auto& move : moves) warn("murvela_lib::log", move);
    return {};
  };
  plugin.sync("log", [](const shell::CallContext&, const Json& args) -> Result<Json> {
    auto number = shell::arg<std::int64_t>("log", args, "level");
    if (!number) return number.take_error();
    // The level is settled before the message is read, so a call with both wrong reports the
    // level.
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
