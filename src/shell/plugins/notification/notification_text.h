#pragma once

#include <string>
#include <string_view>

namespace murvela::notification {

// The body as the notification server must receive it to show the text as typed: a server that reads markup
// ("body-markup" among its capabilities) gets "&", "<" and ">" as entities, any other server the text
// unchanged.
std::string plain_text_body(std::string_view body, bool server_reads_markup);

}  // namespace murvela::notification
