#pragma once

// The key-value store behind "plugin:store|…": one JSON object per file in the app's data folder. Every
// window that opens the same file shares one StoreFile, so a value set in one window is read in another at
// once.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace murvela::store {

// Only a bare file name is accepted ("prefs.json"): no folder part, no "." or "..", nothing that could leave
// the data folder, and none of the entries the program keeps there itself ("logs", "webview", …). The
// refusal text names the path.
Result<void> check_store_name(std::string_view name);

// The object a store file's text holds, or why it holds none ("it is nested deeper than 128 levels").
Result<Json> parse_store_text(std::string_view text);

class StoreFile {
 public:
  // Reads the file (a missing one is empty) over the defaults. A file that cannot be read (damaged, foreign,
  // nested past the reader's limit) never keeps the program from starting: it is set aside beside itself as
  // NAME.corrupt-<UTC time>, logged, and the defaults are used. Something other than a file under the name
  // (a folder) is logged and left where it is. Temporary files of saves that never finished (a kill between
  // writing and renaming) are removed first.
  static std::shared_ptr<StoreFile> open(std::filesystem::path path, Json defaults);

  const std::filesystem::path& path() const { return path_; }

  // The value, or nothing when the key is absent.
  std::optional<Json> get(const std::string& key) const;
  void set(const std::string& key, Json value);
  bool has(const std::string& key) const;
  // True when the key was there.
  bool erase(const std::string& key);
  void clear();
  // Back to the defaults given when the file was first opened.
  void reset();
  std::vector<std::string> keys() const;
  std::vector<Json> values() const;
  std::vector<std::pair<std::string, Json>> entries() const;
  std::size_t size() const;
  // Replaces the values held by what the file holds (over the defaults); a file that cannot be read is set
  // aside as by open.
  void reload();
  // Writes the values to the file atomically; a failure is logged and answered.
  Result<void> save() const;
  // Counts changes since the last save, so an automatic save knows whether it has work.
  std::uint64_t revision() const;

 private:
  StoreFile(std::filesystem::path path, Json defaults)
      : path_(std::move(path)), defaults_(std::move(defaults)) {}
  Json read_file() const;
  void set_aside(const std::string& why) const;
  void remove_save_leftovers() const;

  const std::filesystem::path path_;
  const Json defaults_;
  mutable std::mutex mutex_;
  Json values_ = Json::object();
  std::uint64_t revision_ = 0;
};

// The open store files, by name: one StoreFile per file for the whole program.
class StoreRegistry {
 public:
  explicit StoreRegistry(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Checks the name, then hands out the file already open or opens it (creating the folder when needed).
  Result<std::shared_ptr<StoreFile>> open(std::string_view name, const Json& defaults);

 private:
  const std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<StoreFile>, std::less<>> files_;
};

}  // namespace murvela::store
