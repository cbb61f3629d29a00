#include "base/json_text.h"

namespace murvela {
namespace {

// The deepest nesting of arrays and objects outside strings. Only meaningful for text that is JSON, which
// the parser checks afterwards.
std::size_t nesting_of(std::string_view text, std::size_t stop_above) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > stop_above) break;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

// The library words a broken text as an invalid string whose reason names a surrogate or a UTF-8 byte.
bool is_text_fault(const std::string& what) {
  return what.find("surrogate") != std::string::npos || what.find("UTF-8") != std::string::npos;
}

// "[json.exception.parse_error.101] parse error at line 1, column 3: syntax error ..." without its prefix.
std::string detail_of(const std::string& what) {
  const auto bracket = what.find("] ");
  return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

}  // namespace

Result<Json> read_json_text(std::string_view text, std::size_t max_depth) {
  if (nesting_of(text, max_depth) > max_depth)
    return make_error("nested deeper than " + std::to_string(max_depth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    const std::string what = error.what();
    if (is_text_fault(what)) return make_error("not valid UTF-8 text (" + detail_of(what) + ")");
    return make_error("not valid JSON (" + detail_of(what) + ")");
  }
}

}  // namespace murvela
