#pragma once

// Semantic versions ("0.1.172", "1.2.0-beta.1+build.5") and their precedence, for the update check.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murvela::updater {

struct Version {
  unsigned long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release
};

// A leading "v" is accepted; build metadata ("+…") is read and ignored. Nothing for any other text.
std::optional<Version> parse_version(std::string_view text);

// Precedence of semantic versioning: a pre-release comes before its release, numeric identifiers compare as
// numbers and before alphanumeric ones, a longer list of identifiers wins when all shared ones are equal.
std::strong_ordering compare(const Version& a, const Version& b);

}  // namespace murvela::updater
