#include "shell/plugins/notification/notification_text.h"

namespace murvela::notification {

std::string plain_text_body(std::string_view body, bool server_reads_markup) {
  if (!server_reads_markup) return std::string(body);
  std::string out;
  out.reserve(body.size());
  for (const char c : body) {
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
