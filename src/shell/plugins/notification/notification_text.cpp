/*
 * Escapes text in one pass over its bytes, so an ampersand it writes is not escaped again: "a<b"
 * becomes "a&lt;b", and a typed "&lt;" becomes "&amp;lt;".
 */
#include "shell/plugins/notification/notification_text.h"

namespace murvela::notification {

std::string plain_text(std::string_view text, bool server_reads_markup) {
  if (!server_reads_markup) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace murvela::notification
