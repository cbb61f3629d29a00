/*
 * Parses semantic version texts and orders them. parse_version peels the text from the outside in:
 * the leading "v", the build metadata, the pre-release, then the three core numbers. compare
 * relies on what the parser enforces, above all that numeric identifiers have no leading zeros, so
 * a Version filled in by other means must keep that rule.
 */
#include "shell/plugins/updater/version.h"

#include <algorithm>
#include <charconv>

namespace murvela::updater {

namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" is accepted and "01" is not. A number too large for unsigned long is refused instead of
// wrapping, because from_chars reports it as out of range.
std::optional<unsigned long> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  unsigned long value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Empty parts are kept, so "1..2" gives "1", "" and "2", and the callers can refuse the empty one.
// The views point into s and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.remove_prefix(1);
  // Metadata is cut off before the dash is searched, because it may hold dashes itself: in
  // "1.2.0+a-b" the dash starts no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    for (const auto part : split(text.substr(plus + 1), '.'))
      if (!valid_identifier(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Only the first dash separates, so "1.0.0-rc-1" has the single identifier "rc-1".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  const auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  Version version;
  const auto major = parse_number(core[0]), minor = parse_number(core[1]), patch = parse_number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  if (!pre.empty()) {
    for (const auto part : split(pre, '.')) {
      // "beta.01" is refused for its leading zero, while "0a" passes because it is not all digits.
      if (!valid_identifier(part) || (all_digits(part) && !parse_number(part))) return std::nullopt;
      version.prerelease.emplace_back(part);
    }
  }
  return version;
}

std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release outranks its pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty())
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  // For beta.2 against beta.11 the first identifiers tie, then "2" is shorter than "11" and so
  // lower; as plain text it would rank higher.
  for (std::size_t i = 0; i < std::min(a.prerelease.size(), b.prerelease.size()); ++i) {
    const std::string& x = a.prerelease[i];
    const std::string& y = b.prerelease[i];
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros, so longer is larger
      if (auto c = x <=> y; c != 0) return c;
    } else if (xn != yn) {
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; c != 0) {
      return c;
    }
  }
  // All shared identifiers are equal here, so "alpha" comes before "alpha.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace murvela::updater
