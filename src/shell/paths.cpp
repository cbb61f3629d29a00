#include "shell/paths.h"

#include <cstdlib>

namespace murvela::shell {
namespace {

Result<std::filesystem::path> xdg_base(const char* variable, const char* home_default) {
  if (const char* value = std::getenv(variable);
      value && *value && std::filesystem::path(value).is_absolute())
    return std::filesystem::path(value);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return make_error("could not find the home folder: HOME is not set");
  return std::filesystem::path(home) / home_default;
}

}  // namespace

Result<std::filesystem::path> app_data_dir(std::string_view identifier) {
  auto base = xdg_base("XDG_DATA_HOME", ".local/share");
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> app_log_dir(std::string_view identifier) {
  auto data = app_data_dir(identifier);
  if (!data) return data;
  return *data / "logs";
}

Result<std::filesystem::path> app_config_dir(std::string_view identifier) {
  auto base = xdg_base("XDG_CONFIG_HOME", ".config");
  if (!base) return base;
  return *base / identifier;
}

Result<std::filesystem::path> web_profile_dir(std::string_view identifier) {
  return app_data_dir(identifier);
}

}  // namespace murvela::shell
