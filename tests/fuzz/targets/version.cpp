#include "shell/plugins/updater/version.h"

#include "fuzz_target.h"

using namespace murvela;

// Two versions, the input's lines around its first newline, compared both ways.
MURVELA_FUZZ_TARGET(version) {
  const auto newline = input.find('\n');
  const auto a = updater::parse_version(input.substr(0, newline));
  const auto b = newline == std::string_view::npos ? updater::parse_version("0.1.172")
                                                   : updater::parse_version(input.substr(newline + 1));
  if (!a || !b) return;
  MURVELA_FUZZ_CHECK(updater::compare(*a, *a) == 0);
  MURVELA_FUZZ_CHECK((updater::compare(*a, *b) < 0) == (updater::compare(*b, *a) > 0));
}
