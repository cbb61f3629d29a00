#pragma once

#include <string>
#include <string_view>

namespace murvela::share::room {

// The text with every copy of the token replaced, so a library's error that quotes its request says no
// secret.
inline std::string scrub_token(std::string text, std::string_view token) {
  if (token.empty()) return text;
  for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + 3))
    text.replace(at, token.size(), "***");
  return text;
}

}  // namespace murvela::share::room
