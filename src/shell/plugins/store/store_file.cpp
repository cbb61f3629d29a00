#include "shell/plugins/store/store_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "os/atomic_file.h"

namespace murvela::store {

namespace {

constexpr std::size_t kMaxNameLength = 255;

Json merged(const Json& defaults, const Json& file) {
  Json values = defaults.is_object() ? defaults : Json::object();
  for (const auto& [key, value] : file.items()) values[key] = value;
  return values;
}

}  // namespace

Result<void> check_store_name(std::string_view name) {
  const bool bare = !name.empty() && name != "." && name != ".." && name.size() <= kMaxNameLength &&
                    name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
  if (!bare)
    return make_error("Arquivo de preferências recusado: \"" + std::string(name) +
                      "\" não é um nome de arquivo simples.");
  return {};
}

Result<std::shared_ptr<StoreFile>> StoreFile::open(std::filesystem::path path, Json defaults) {
  std::shared_ptr<StoreFile> file(new StoreFile(std::move(path), std::move(defaults)));
  if (auto loaded = file->reload(); !loaded) return loaded.take_error();
  return file;
}

Result<Json> StoreFile::read_file() const {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) return Json::object();
  std::ifstream in(path_, std::ios::binary);
  if (!in) return make_error("não foi possível ler " + path_.filename().string());
  std::stringstream text;
  text << in.rdbuf();
  Json parsed = Json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object())
    return make_error("O arquivo " + path_.filename().string() + " não é um objeto JSON válido.");
  return parsed;
}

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
  const bool erased = values_.erase(key) > 0;
  if (erased) ++revision_;
  return erased;
}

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

Result<void> StoreFile::reload() {
  auto file = read_file();
  if (!file) return file.take_error();
  std::lock_guard lock(mutex_);
  values_ = merged(defaults_, *file);
  ++revision_;
  return {};
}

Result<void> StoreFile::save() const {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = values_.dump(2, ' ', false, Json::error_handler_t::replace);
  }
  return os::write_file_atomically(path_, text);
}

std::uint64_t StoreFile::revision() const {
  std::lock_guard lock(mutex_);
  return revision_;
}

Result<std::shared_ptr<StoreFile>> StoreRegistry::open(std::string_view name, const Json& defaults) {
  if (auto checked = check_store_name(name); !checked) return checked.take_error();
  std::lock_guard lock(mutex_);
  if (const auto it = files_.find(name); it != files_.end()) return it->second;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) return make_error("não foi possível criar a pasta de dados: " + ec.message());
  auto file = StoreFile::open(folder_ / std::string(name), defaults);
  if (!file) return file.take_error();
  files_.emplace(std::string(name), *file);
  return *file;
}

}  // namespace murvela::store
