#pragma once

// JSON text from outside the program (a page's call, a file on disk, a message of another process), read with
// a limit on nesting: the JSON library copies, compares and writes values recursively, so a value nested
// thousands deep would overflow the stack wherever it went next.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace murvela {

// Far deeper than any record the program or its page writes.
inline constexpr std::size_t kMaxJsonDepth = 128;

// The value, or why the text is none: "nested deeper than 128 levels", "not valid UTF-8 text (…)" for a
// lone surrogate or a broken byte sequence, "not valid JSON (…)" for the rest.
Result<Json> read_json_text(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

}  // namespace murvela
