#pragma once

// Typed arguments out of a call's JSON record, with the shell's own argument error. Every argument is
// required unless read as std::optional (a missing key or JSON null is then nothing).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace murvela::shell {

// "invalid args `KEY` for command `COMMAND`: DESCRIPTION"
std::string argument_error(std::string_view command, std::string_view key, std::string_view description);

// A page call's argument record from its JSON text: an object, or null for none (an empty record). Anything
// else is "invalid args for command `COMMAND`: …" saying what is wrong with the text.
Result<Json> read_page_args(std::string_view command, std::string_view text);

// Reads one typed value out of JSON; the error is the description part of the argument error.
template <typename T>
Result<T> from_json_value(const Json& value);

template <>
Result<bool> from_json_value<bool>(const Json& value);
template <>
Result<std::string> from_json_value<std::string>(const Json& value);
template <>
Result<std::uint32_t> from_json_value<std::uint32_t>(const Json& value);
template <>
Result<std::uint64_t> from_json_value<std::uint64_t>(const Json& value);
template <>
Result<std::int64_t> from_json_value<std::int64_t>(const Json& value);
template <>
Result<double> from_json_value<double>(const Json& value);
template <>
Result<std::vector<std::string>> from_json_value<std::vector<std::string>>(const Json& value);
template <>
Result<Json> from_json_value<Json>(const Json& value);

namespace detail {
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {
  using inner = T;
};
}  // namespace detail

// Reads args[key] as T for the command, or the shell's argument error naming key and command.
template <typename T>
Result<T> arg(std::string_view command, const Json& args, std::string_view key) {
  const bool object = args.is_object();
  const auto it = object ? args.find(key) : args.end();
  if constexpr (detail::is_optional<T>::value) {
    if (!object || it == args.end() || it->is_null()) return T{};
    auto value = from_json_value<typename detail::is_optional<T>::inner>(*it);
    if (!value) return make_error(argument_error(command, key, value.error()));
    return T{std::move(value).value()};
  } else {
    if (!object || it == args.end())
      return make_error(argument_error(
          command, key, "command " + std::string(command) + " missing required key " + std::string(key)));
    auto value = from_json_value<T>(*it);
    if (!value) return make_error(argument_error(command, key, value.error()));
    return value;
  }
}

}  // namespace murvela::shell
