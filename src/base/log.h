#pragma once

// The native log: one file "murvela.log" in the app's log folder and the standard output, lines of the form
//   [2026-12-15][20:31:07][INFO][murvela_lib::run] message
// in UTC, at level Info and above. The file never grows past its maximum: when a line would take it there,
// the older half is dropped and the newest lines stay, in the one file (no dated or numbered copies).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace murvela::log {

enum class Level { trace, debug, info, warn, error };

struct Settings {
  std::filesystem::path folder;
  std::string base_name = "murvela";
  std::string extension = "log";
  Level level = Level::info;
  std::uint64_t max_file_size = 5'000'000;
  bool to_stdout = true;
};

// One line without its newline.
std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                        std::string_view message);

// Replaces every earlier target by the file and the standard output of the settings.
Result<void> start(const Settings& settings);
void stop();

void write(Level level, std::string_view target, std::string_view message);
inline void info(std::string_view target, std::string_view message) { write(Level::info, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::warn, target, message); }
inline void error(std::string_view target, std::string_view message) { write(Level::error, target, message); }
inline void debug(std::string_view target, std::string_view message) { write(Level::debug, target, message); }

// Writes out what every target holds.
void flush();

}  // namespace murvela::log
