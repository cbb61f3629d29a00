#pragma once

#include <string_view>

// Checks of the configuration's constants, run at compile time so a malformed constant cannot reach a run.
namespace murvela::config::checks {

// A decimal number without a leading zero.
constexpr bool parse_number(std::string_view text, unsigned& out) {
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + static_cast<unsigned>(c - '0');
  }
  return true;
}

// An absolute http(s) URL with a host, an optional port and a path.
constexpr bool valid_url(std::string_view url) {
  std::string_view rest;
  if (url.substr(0, 7) == "http://")
    rest = url.substr(7);
  else if (url.substr(0, 8) == "https://")
    rest = url.substr(8);
  else
    return false;
  const auto slash = rest.find('/');
  const auto authority = rest.substr(0, slash);
  if (authority.empty()) return false;
  const auto colon = authority.rfind(':');
  const auto host = authority.substr(0, colon);
  if (host.empty()) return false;
  for (char c : host)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  unsigned port = 0;
  if (colon != std::string_view::npos && (!parse_number(authority.substr(colon + 1), port) || port > 65535))
    return false;
  return true;
}

}  // namespace murvela::config::checks
