/*
 * Parses the input as JSON and asks the typed readers for a fixed set of keys, the empty one
 * included. The results are dropped, so only a crash or an escaping exception counts as a failure.
 */
#include "base/json_text.h"
#include "fuzz_target.h"
#include "shell/args.h"

using namespace murvela;

// Every typed reader over every key of a record read from the input, as the commands read their arguments.
MURVELA_FUZZ_TARGET(argument_reader) {
  const auto record = read_json_text(input);
  if (!record) return;
  const Json& args = *record;
  for (const char* key : {"on", "maxBytes", "width", "hwnds", "status", "value", ""}) {
    (void)shell::arg<bool>("c", args, key);
    (void)shell::arg<std::string>("c", args, key);
    (void)shell::arg<std::uint32_t>("c", args, key);
    (void)shell::arg<std::uint64_t>("c", args, key);
    (void)shell::arg<std::int64_t>("c", args, key);
    (void)shell::arg<double>("c", args, key);
    (void)shell::arg<std::vector<std::string>>("c", args, key);
    (void)shell::arg<std::optional<std::string>>("c", args, key);
    (void)shell::arg<std::optional<std::uint64_t>>("c", args, key);
    (void)shell::arg<Json>("c", args, key);
  }
  // items() would give an array's indices as keys, so only an object is walked; the loop above
  // takes arrays and scalars too.
  if (args.is_object())
    for (const auto& [key, value] : args.items()) (void)shell::arg<std::uint32_t>("c", args, key);
}
