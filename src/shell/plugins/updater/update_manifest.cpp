/*
 * Turns the manifest's JSON text into an UpdateManifest for one platform, then decides whether it
 * is worth offering. The version is checked first, then the platform's entry, and the first
 * problem found ends the reading with its own message. Notes and date may be missing without an
 * error.
 */
#include "shell/plugins/updater/update_manifest.h"

#include "base/json.h"
#include "base/json_text.h"

namespace murvela::updater {

namespace {

// A value of another type counts as missing: "notes": 5 gives no notes, while "version": 5 leads
// to the version error.
std::optional<std::string> optional_text(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

Result<UpdateManifest> parse_manifest(std::string_view text, std::string_view platform) {
  const auto read = read_json_text(text);
  if (!read || !read->is_object()) return make_error("Manifesto de atualização inválido: não é JSON.");
  const Json& json = *read;
  UpdateManifest manifest;
  const auto version = optional_text(json, "version");
  const auto parsed = version ? parse_version(*version) : std::nullopt;
  if (!parsed) return make_error("Manifesto de atualização inválido: versão ausente ou malformada.");
  // Indexing is valid because parse_version refuses an empty text. "v0.1.173" is stored as
  // "0.1.173"; a pre-release or build suffix stays in the text.
  manifest.version = (*version)[0] == 'v' || (*version)[0] == 'V' ? version->substr(1) : *version;
  manifest.parsed_version = *parsed;
  manifest.notes = optional_text(json, "notes");
  manifest.pub_date = optional_text(json, "pub_date");

  const auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object() || !platforms->contains(platform))
    return make_error("Manifesto de atualização sem pacote para " + std::string(platform) + ".");
  const Json& entry = (*platforms)[std::string(platform)];
  const auto url = entry.is_object() ? optional_text(entry, "url") : std::nullopt;
  const auto signature = entry.is_object() ? optional_text(entry, "signature") : std::nullopt;
  if (!url || !(url->starts_with("https://") || url->starts_with("http://")))
    return make_error("Manifesto de atualização inválido: endereço do pacote ausente.");
  if (!signature || signature->empty())
    return make_error("Manifesto de atualização inválido: assinatura ausente.");
  manifest.url = *url;
  manifest.signature = *signature;
  return manifest;
}

std::optional<UpdateManifest> newer_than(UpdateManifest manifest, const Version& current) {
  // Equal precedence also gives nothing, so 0.1.173+b2 is not offered to a running 0.1.173.
  if (compare(manifest.parsed_version, current) <= 0) return std::nullopt;
  return manifest;
}

}  // namespace murvela::updater
