/*
 * Turns a page call's JSON into typed C++ values or an error text. read_page_args comes first and
 * yields an object; a from_json_value specialisation then reads one value out of it, and arg() in
 * the header wraps a failure with argument_error so that the text names key and command. The typed
 * readers test the stored JSON type before calling get, so a mismatch comes back as an error
 * Result instead of an exception.
 */
#include "shell/args.h"

#include <cmath>
#include <limits>

#include "base/json_text.h"

namespace murvela::shell {
namespace {

// How the reader names a JSON value it did not expect.
std::string describe(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::string:
      return "string " + value.dump();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case Json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Error invalid_type(const Json& value, std::string_view expected) {
  return make_error("invalid type: " + describe(value) + ", expected " + std::string(expected));
}

// Wrong kind and wrong range get different texts. For u32, 1.5 gives "invalid type: floating point
// `1.5`, expected u32", while 4294967296, one above the maximum, gives "invalid value: integer
// `4294967296`, expected u32".
template <typename T>
Result<T> unsigned_from(const Json& value, std::string_view name) {
  // Tested before is_number_integer, which is true for unsigned storage too: read as int64_t,
  // 18446744073709551615 would turn negative.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<T>::max())
      return make_error("invalid value: integer `" + value.dump() + "`, expected " + std::string(name));
    return static_cast<T>(n);
  }
  if (value.is_number_integer()) {  // signed storage; parsed text keeps non-negative numbers unsigned
    const auto n = value.get<std::int64_t>();
    // The sign is tested before the cast, since -1 as uint64_t is the largest value and would pass
    // the range test for u64.
    if (n < 0 || static_cast<std::uint64_t>(n) > std::numeric_limits<T>::max())
      return make_error("invalid value: integer `" + value.dump() + "`, expected " + std::string(name));
    return static_cast<T>(n);
  }
  return invalid_type(value, name);
}

}  // namespace

std::string argument_error(std::string_view command, std::string_view key, std::string_view description) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(description);
}

Result<Json> read_page_args(std::string_view command, std::string_view text) {
  const auto refused = [&](std::string_view why) {
    return make_error("invalid args for command `" + std::string(command) + "`: " + std::string(why));
  };
  auto parsed = read_json_text(text);
  if (!parsed) return refused("the arguments are " + parsed.error());
  // With an empty object, a later arg() reports the missing key, or returns nothing for an
  // optional.
  if (parsed->is_null()) return Json::object();
  if (!parsed->is_object()) return refused("not a JSON object");
  return parsed;
}

template <>
Result<bool> from_json_value<bool>(const Json& value) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  return value.get<bool>();
}

template <>
Result<std::string> from_json_value<std::string>(const Json& value) {
  if (!value.is_string()) return invalid_type(value, "a string");
  return value.get<std::string>();
}

template <>
Result<std::uint32_t> from_json_value<std::uint32_t>(const Json& value) {
  return unsigned_from<std::uint32_t>(value, "u32");
}

template <>
Result<std::uint64_t> from_json_value<std::uint64_t>(const Json& value) {
  return unsigned_from<std::uint64_t>(value, "u64");
}

template <>
Result<std::int64_t> from_json_value<std::int64_t>(const Json& value) {
  // Unsigned storage is kept out here so that 9223372036854775808, one above the maximum, reaches
  // the range test below instead of wrapping to a negative number.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return make_error("invalid value: integer `" + value.dump() + "`, expected i64");
    return static_cast<std::int64_t>(n);
  }
  return invalid_type(value, "i64");
}

template <>
Result<double> from_json_value<double>(const Json& value) {
  // Integers are accepted too, so 3 reads as 3.0; beyond 2^53 an integer may be rounded.
  if (!value.is_number()) return invalid_type(value, "f64");
  return value.get<double>();
}

template <>
Result<std::vector<std::string>> from_json_value<std::vector<std::string>>(const Json& value) {
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<std::string> out;
  out.reserve(value.size());
  for (const auto& item : value) {
    // One bad item refuses the whole list, and the error describes the item: ["a", 1] gives
    // "invalid type: integer `1`, expected a string".
    if (!item.is_string()) return invalid_type(item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

template <>
Result<Json> from_json_value<Json>(const Json& value) {
  return value;
}

}  // namespace murvela::shell
