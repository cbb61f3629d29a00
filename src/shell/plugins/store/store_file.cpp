/*
 * Keeps JSON objects in memory, one StoreFile per file, and touches the disk only on open, reload
 * and save. StoreRegistry checks the name, then opens the file once and shares that object with
 * later callers. Opening clears old temporary files and then reloads, which lays the file's keys
 * over the defaults. A mutex in each StoreFile guards its values and its revision count, while its
 * reading and writing of the disk happen outside that mutex. A file that holds no usable object
 * ends in a log line and the defaults, not in an error to the caller.
 */
#include "shell/plugins/store/store_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "base/json_text.h"
#include "base/log.h"
#include "os/atomic_file.h"
#include "os/own_folder.h"
#include "shell/paths.h"

namespace murvela::store {

namespace {

constexpr std::size_t kMaxNameLength = 255;
constexpr char kLogTarget[] = "murvela_lib::store";

// The merge is one level deep: a key in the file replaces the default's whole value. Defaults
// {"a":{"x":1,"y":2},"b":3} with a file {"a":{"x":5}} give {"a":{"x":5},"b":3}. Defaults that are
// not an object count as empty.
Json merged(const Json& defaults, const Json& file) {
  Json values = defaults.is_object() ? defaults : Json::object();
  for (const auto& [key, value] : file.items()) values[key] = value;
  return values;
}

}  // namespace

Result<void> check_store_name(std::string_view name) {
  // The length counts bytes, so 255 pass and 256 do not. The character set carries its own length,
  // 3, because the NUL in it would otherwise end the literal.
  const bool bare = !name.empty() && name != "." && name != ".." && name.size() <= kMaxNameLength &&
                    name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
  if (!bare)
    return make_error("Arquivo de preferências recusado: \"" + std::string(name) +
                      "\" não é um nome de arquivo simples.");
  if (shell::is_own_data_entry(name))
    return make_error("Arquivo de preferências recusado: \"" + std::string(name) +
                      "\" é uma pasta do próprio programa.");
  return {};
}

std::shared_ptr<StoreFile> StoreFile::open(std::filesystem::path path, Json defaults) {
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<StoreFile> file(new StoreFile(std::move(path), std::move(defaults)));
  file->remove_save_leftovers();
  file->reload();
  return file;
}

Result<Json> parse_store_text(std::string_view text) {
  auto parsed = read_json_text(text);
  if (!parsed) return make_error("it is " + parsed.error());
  if (!parsed->is_object()) return make_error("it is not a JSON object");
  return parsed;
}

Json StoreFile::read_file() const {
  std::error_code ec;
  const auto status = std::filesystem::status(path_, ec);
  if (!std::filesystem::exists(status)) return Json::object();
  // A folder or a device is no store of ours: reading it could block, and setting it aside would move what
  // is not ours to move.
  if (!std::filesystem::is_regular_file(status)) {
    log::error(kLogTarget,
               path_.filename().string() + " is not a file; left in place, starting from the defaults");
    return Json::object();
  }
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  if (in) text << in.rdbuf();
  // A file that does not open is treated like a damaged one: both end in set_aside with the
  // reason.
  auto parsed = in ? parse_store_text(text.str()) : Result<Json>(make_error("it cannot be read"));
  if (parsed) return std::move(*parsed);
  set_aside(parsed.error());
  return Json::object();
}

// Renaming keeps the damaged text and frees the name, so the next save does not write over it.
void StoreFile::set_aside(const std::string& why) const {
  const std::filesystem::path kept = os::name_beside(path_, "corrupt");
  std::error_code ec;
  std::filesystem::rename(path_, kept, ec);
  const std::string name = path_.filename().string();
  if (ec)
    log::error(kLogTarget, name + " could not be read (" + why + ") nor set aside (" + ec.message() +
                               "); starting from the defaults");
  else
    log::warn(kLogTarget, name + " could not be read (" + why + "); kept as " + kept.filename().string() +
                              ", starting from the defaults");
}

// Called from open before the object is handed out, so no save of this StoreFile can be using a
// temporary file yet. A folder that does not exist sets ec and gives an empty loop.
void StoreFile::remove_save_leftovers() const {
  const std::string name = path_.filename().string();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_.parent_path(), ec)) {
    const std::string file = entry.path().filename().string();
    std::error_code kind;
    if (!os::is_unfinished_write(file, name) || !entry.is_regular_file(kind)) continue;
    std::error_code removed;
    if (std::filesystem::remove(entry.path(), removed))
      log::info(kLogTarget, "removed " + file + ", left by a save that never finished");
  }
}

// Returns a copy, which stays valid after the lock is released. A stored null comes back as a Json
// null, not as nullopt.
std::optional<Json> StoreFile::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return *it;
}

void StoreFile::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
  ++revision_;
}

bool StoreFile::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.contains(key);
}

bool StoreFile::erase(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Erasing an absent key changes nothing, so the revision stays as it was.
  const bool erased = values_.erase(key) > 0;
  if (erased) ++revision_;
  return erased;
}

// Drops the defaults too, unlike reset; the file keeps its content until the next save.
void StoreFile::clear() {
  std::lock_guard lock(mutex_);
  values_ = Json::object();
  ++revision_;
}

void StoreFile::reset() {
  std::lock_guard lock(mutex_);
  values_ = merged(defaults_, Json::object());
  ++revision_;
}

std::vector<std::string> StoreFile::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, value] : values_.items()) out.push_back(key);
  return out;
}

std::vector<Json> StoreFile::values() const {
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  for (const auto& [key, value] : values_.items()) out.push_back(value);
  return out;
}

// Pairs are taken under one lock. Calling keys and then values locks twice, and a change in
// between could make the two lists disagree.
std::vector<std::pair<std::string, Json>> StoreFile::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, Json>> out;
  for (const auto& [key, value] : values_.items()) out.emplace_back(key, value);
  return out;
}

std::size_t StoreFile::size() const {
  std::lock_guard lock(mutex_);
  return values_.size();
}

void StoreFile::reload() {
  // Read before taking the lock, so other callers are not held up by the disk. Changes not yet
  // saved are lost in the swap below.
  const Json file = read_file();
  std::lock_guard lock(mutex_);
  values_ = merged(defaults_, file);
  ++revision_;
}

Result<void> StoreFile::save() const {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    // Text that is not valid UTF-8 is written with replacement characters; the default handler
    // would throw here. Only the dump needs the lock, the slower write works on the copy.
    text = values_.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  auto saved = os::write_file_atomically(path_, text);
  if (!saved) log::error(kLogTarget, path_.filename().string() + " was not saved: " + saved.error());
  return saved;
}

// The count only grows and save leaves it alone, so it has meaning only when two readings are
// compared.
std::uint64_t StoreFile::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

Result<std::shared_ptr<StoreFile>> StoreRegistry::open(std::string_view name, const Json& defaults) {
  if (auto checked = check_store_name(name); !checked) return checked.take_error();
  // Held through the whole opening, so two threads asking for the same name cannot end up with two
  // StoreFiles.
  std::lock_guard lock(mutex_);
  // An open file is returned as it is: the defaults of a later caller are ignored.
  if (const auto it = files_.find(name); it != files_.end()) return it->second;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return make_error("não foi possível criar a pasta de dados: " + ec.message());
  auto file = StoreFile::open(folder_ / std::string(name), defaults);
  files_.emplace(std::string(name), file);
  return file;
}

}  // namespace murvela::store
