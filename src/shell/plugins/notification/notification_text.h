#pragma once

#include <string>
#include <string_view>

namespace murvela::notification {

// A title or body as the notification server must receive it to show the text as typed: a server that reads
// markup ("body-markup" among its capabilities; such servers read it in titles too) gets "&", "<" and ">" as
// entities, any other server the text unchanged.
std::string plain_text(std::string_view text, bool server_reads_markup);

}  // namespace murvela::notification
