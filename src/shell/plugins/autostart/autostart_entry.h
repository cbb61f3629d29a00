#pragma once

// Start at login as the desktop's autostart folder defines it: a "NAME.desktop" entry in
// $XDG_CONFIG_HOME/autostart
// (~/.config/autostart) that runs the program.

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::autostart {

// The text of the entry that starts the executable, its path quoted as the desktop entry format asks.
std::string desktop_entry(std::string_view name, std::string_view comment,
                          const std::filesystem::path& executable);

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when it is unset or not absolute.
Result<std::filesystem::path> autostart_folder();

class AutostartEntry {
 public:
  AutostartEntry(std::filesystem::path folder, std::string name, std::string comment,
                 std::filesystem::path executable);

  Result<void> enable() const;
  // Removing an entry that is not there is no error.
  Result<void> disable() const;
  // An entry is there and not switched off ("Hidden=true" or "X-GNOME-Autostart-enabled=false").
  bool is_enabled() const;
  std::filesystem::path file() const;

 private:
  std::filesystem::path folder_;
  std::string name_;
  std::string comment_;
  std::filesystem::path executable_;
};

}  // namespace murvela::autostart
