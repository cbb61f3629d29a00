#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvela::os {

// One running process at the moment of the snapshot.
struct ProcessEntry {
  std::uint32_t pid = 0;
  std::optional<std::uint32_t> parent;
  // The executable's file name (UTF-8, invalid bytes replaced by U+FFFD).
  std::string name;
  // The command line, the program first; empty when it cannot be read.
  std::vector<std::string> args;
};

// One process's record from what /proc shows of it: its stat and cmdline texts and, when it could be read,
// the path its exe link names.
ProcessEntry process_record(std::uint32_t pid, std::string_view stat, std::string_view cmdline,
                            std::optional<std::string_view> exe);

// The processes under a /proc-like folder (tests point it at a fixture). A process that vanishes while it is
// read is left out.
std::vector<ProcessEntry> process_snapshot(const std::filesystem::path& proc_root = "/proc");

// The program's own process id.
std::uint32_t own_pid();

}  // namespace murvela::os
