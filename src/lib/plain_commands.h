#pragma once

// The commands the page cannot do itself: the log folder and its newest file, the running processes, the
// process priority during calls, and capture protection of the main window.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/app_handle.h"

namespace murvela::lib {

inline constexpr char kNoLogYet[] = "nenhum arquivo de log ainda";

Result<std::string> log_dir(shell::AppHandle& app);

Result<std::string> read_recent_logs(shell::AppHandle& app, std::uint64_t max_bytes);
// The same on a given folder: the last max_bytes of its newest "*.log" file as UTF-8 text.
Result<std::string> read_recent_logs_in(const std::filesystem::path& folder, std::uint64_t max_bytes);

std::vector<std::string> running_games(const std::filesystem::path& proc_root = "/proc");

// The count of processes (the program's own and everything it started) whose priority was changed.
std::uint32_t set_stream_boost(bool on, const std::filesystem::path& proc_root = "/proc");
// The descendants of a process in a snapshot, each once, never the start itself.
std::vector<std::uint32_t> descendants_of(
    std::uint32_t root, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& parent_links);

Result<bool> set_capture_protection(shell::AppHandle& app, bool on);

}  // namespace murvela::lib
