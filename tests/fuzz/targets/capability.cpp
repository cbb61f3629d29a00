/*
 * Runs the capability check on the parts of one input with its flag both ways, then gives the
 * whole input to the opener's scope test. No verdict is asserted.
 */
#include "capability.h"

#include "base/json_text.h"
#include "fuzz_target.h"

using namespace murvela;

// Window label, function name and argument text, one a line, checked against the capability.
MURVELA_FUZZ_TARGET(capability) {
  const auto first = input.find('\n');
  // Without a first newline this is npos too, so the default function and an empty argument object
  // are used.
  const auto second = first == std::string_view::npos ? first : input.find('\n', first + 1);
  const auto window = input.substr(0, first);
  // With a single newline the count is npos - first - 1, which substr clamps to the rest of the
  // input.
  const auto function = first == std::string_view::npos ? std::string_view("plugin:opener|open_url")
                                                        : input.substr(first + 1, second - first - 1);
  const auto args = second == std::string_view::npos ? Result<Json>(Json::object())
                                                     : read_json_text(input.substr(second + 1));
  if (!args) return;
  (void)config::check_capability(window, true, function, *args);
  (void)config::check_capability(window, false, function, *args);
  (void)config::opener_url_in_scope(input);
}
