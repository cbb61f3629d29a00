/*
 * Unpacks an already verified archive with tar into a temporary folder under the install folder,
 * checks its items, then renames the files into place one by one. Staging owns the temporary
 * folder and Swap records the moves. Both finish their work in their destructors, so an early
 * return removes the folder and, before commit, undoes the moves. The archive checks all come
 * before the first move, so a refused archive leaves the installed files as they were.
 */
#include "shell/plugins/updater/update_installer.h"

#include <unistd.h>

#include <fstream>
#include <system_error>
#include <vector>

#include "shell/plugins/updater/spawn.h"

namespace murvela::updater {

namespace fs = std::filesystem;

namespace {

const std::string kFailed = "Falha ao instalar a atualização: ";

// A staging folder inside the install folder, so every rename stays on one file system; removed when done.
class Staging {
 public:
  explicit Staging(const fs::path& install_dir) {
    std::string pattern = (install_dir / ".murvela-update-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern then holds the created path. On
    // failure path_ stays empty, which install_archive reports as missing write permission.
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Staging() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Each replaced file moves aside first, so a failure can put every one back.
class Swap {
 public:
  Swap(fs::path backup) : backup_(std::move(backup)) {}
  ~Swap() {
    if (!committed_) roll_back();
  }
  Result<void> replace(const fs::path& staged, const fs::path& target, const fs::path& relative) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) return make_error(kFailed + ec.message());
    // symlink_status looks at the link itself, so a dangling link at the target also counts as
    // existing and is moved aside.
    if (fs::exists(fs::symlink_status(target))) {
      const fs::path aside = backup_ / relative;
      fs::create_directories(aside.parent_path(), ec);
      fs::rename(target, aside, ec);
      if (ec) return make_error(kFailed + target.string() + ": " + ec.message());
      moved_aside_.emplace_back(aside, target);
    }
    fs::rename(staged, target, ec);
    if (ec) return make_error(kFailed + target.string() + ": " + ec.message());
    placed_.push_back(target);
    return {};
  }
  void commit() { committed_ = true; }

 private:
  void roll_back() {
    std::error_code ec;
    // New files go first, then the old ones return to their names: with a replaced and b newly
    // added, both are removed and the old a is renamed back. An error on one entry does not stop
    // the rest.
    for (const auto& target : placed_) fs::remove(target, ec);
    for (const auto& [aside, target] : moved_aside_) fs::rename(aside, target, ec);
  }
  fs::path backup_;
  std::vector<fs::path> placed_;
  std::vector<std::pair<fs::path, fs::path>> moved_aside_;
  bool committed_ = false;
};

}  // namespace

Result<void> install_archive(std::string_view verified_archive, const fs::path& install_dir,
                             std::string_view executable_name) {
  Staging staging(install_dir);
  if (staging.path().empty())
    return make_error(kFailed + "sem permissão de escrita em " + install_dir.string());
  const fs::path archive = staging.path() / "update.tar.gz";
  const fs::path payload = staging.path() / "payload";
  {
    std::ofstream out(archive, std::ios::binary);
    out.write(verified_archive.data(), std::streamsize(verified_archive.size()));
    if (!out) return make_error(kFailed + "não foi possível gravar o pacote");
  }
  std::error_code ec;
  fs::create_directory(payload, ec);
  const auto unpacked = plugins::run_and_wait(
      {"tar", "-xzf", archive.string(), "-C", payload.string(), "--no-same-owner", "--no-overwrite-dir"});
  if (!unpacked || *unpacked != 0) return make_error(kFailed + "o pacote não é um arquivo tar.gz válido");

  std::vector<fs::path> files;
  // The list is complete before the first move, because moving files would change the tree being
  // walked. Directories are skipped, so an empty one is not installed.
  for (auto it = fs::recursive_directory_iterator(payload, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const auto status = it->symlink_status();
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status)) return make_error(kFailed + "o pacote tem um item que não é arquivo");
    files.push_back(fs::relative(it->path(), payload));
  }
  if (ec) return make_error(kFailed + ec.message());
  const fs::path executable = payload / std::string(executable_name);
  if (!fs::is_regular_file(fs::symlink_status(executable)) || ::access(executable.c_str(), X_OK) != 0)
    return make_error(kFailed + "o pacote não tem o programa " + std::string(executable_name));

  // Declared after staging and so destroyed before it: the roll-back takes files from "previous",
  // which staging deletes.
  Swap swap(staging.path() / "previous");
  for (const auto& relative : files) {
    if (auto replaced = swap.replace(payload / relative, install_dir / relative, relative); !replaced)
      return replaced.take_error();
  }
  swap.commit();
  return {};
}

}  // namespace murvela::updater
