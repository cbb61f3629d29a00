/*
 * Turns arbitrary bytes into valid UTF-8 in one pass from left to right: well-formed sequences are
 * copied whole and each broken one becomes a single U+FFFD. Paths take the same route, so a path's
 * text may no longer name its file once a byte was replaced.
 */
#include "base/utf8.h"

namespace murvela {

std::string path_text(const std::filesystem::path& path) { return utf8_lossy(path.native()); }

std::string utf8_lossy(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t length = 0;
    // E0 and F0 raise the lower bound to refuse overlong forms; ED lowers the upper one to refuse
    // surrogates, and F4 to stop at U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // One replacement per maximal invalid prefix, as the WHATWG decoder does.
    std::size_t j = 1;
    bool valid = true;
    while (j < length) {
      if (i + j >= n) {
        valid = false;
        break;
      }
      const auto next = static_cast<unsigned char>(bytes[i + j]);
      const unsigned char lo = j == 1 ? low : 0x80, hi = j == 1 ? high : 0xBF;
      if (next < lo || next > hi) {
        valid = false;
        break;
      }
      ++j;
    }
    if (valid) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      // Skips just the accepted bytes, so the offending one is read again as a possible start: E2
      // 82 41 gives U+FFFD, then A.
      i += j;
    }
  }
  return out;
}

}  // namespace murvela
