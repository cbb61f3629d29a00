/*
 * Finds free, time-stamped names beside a path and uses them to clear the way for a folder:
 * whatever blocks it is renamed, not deleted, before the folder is made.
 */
#include "os/own_folder.h"

#include <chrono>
#include <ctime>
#include <string>
#include <system_error>

namespace murvela::os {
namespace {

// "20261217T193005Z"
std::string utc_stamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

}  // namespace

std::filesystem::path name_beside(const std::filesystem::path& path, std::string_view label) {
  const std::string base = path.string() + "." + std::string(label) + "-" + utc_stamp();
  std::filesystem::path name = base;
  std::error_code ec;
  // The status is that of a link itself, so a link to nothing still counts as a taken name.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(name, ec)); ++n)
    name = base + "-" + std::to_string(n);
  return name;
}

Result<std::optional<std::filesystem::path>> make_own_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::optional<std::filesystem::path> moved;
  const bool taken = std::filesystem::exists(std::filesystem::symlink_status(folder, ec));
  // Unlike the check above, this one follows links: a link to a folder is accepted as it stands,
  // while a dangling link is moved aside.
  if (taken && !std::filesystem::is_directory(folder, ec)) {
    moved = name_beside(folder, "moved");
    std::filesystem::rename(folder, *moved, ec);
    if (ec)
      return make_error("could not move " + folder.string() + " out of the way of a folder: " + ec.message());
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) return make_error("could not make the folder " + folder.string() + ": " + ec.message());
  return moved;
}

}  // namespace murvela::os
