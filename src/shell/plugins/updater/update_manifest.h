#pragma once

// The update manifest ("latest.json"): the newest version, its notes and date, and per platform the archive's
// address and its minisign signature:
//   {"version": "0.1.173", "notes": "…", "pub_date": "2026-12-15T20:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/murvela.tar.gz", "signature": "<base64 of the .sig
//    file>"}}}

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/plugins/updater/version.h"

namespace murvela::updater {

// The platform key of this build.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct UpdateManifest {
  std::string version;  // as the manifest writes it, without a leading "v"
  Version parsed_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;
};

// Reads the manifest for the platform; a missing field, a malformed version or an archive address that is not
// http(s) is an error.
Result<UpdateManifest> parse_manifest(std::string_view text, std::string_view platform = kPlatformKey);

// The update to offer, or nothing when the manifest's version is not newer than the running one.
std::optional<UpdateManifest> newer_than(UpdateManifest manifest, const Version& current);

}  // namespace murvela::updater
