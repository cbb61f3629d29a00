/*
 * Checks how one named value is taken out of a command's JSON arguments and turned into a C++
 * type, or into an error text. The exact wording of that text is compared, so rewording a message
 * breaks these tests. Number, boolean, optional and list targets each have their own rules for
 * absent, null or mistyped input.
 */
#include "shell/args.h"

#include <gtest/gtest.h>

using murvela::Json;
using murvela::shell::arg;

TEST(Args, MissingKeyNamesKeyAndCommand) {
  auto value = arg<std::uint64_t>("read_recent_logs", Json::object(), "maxBytes");
  ASSERT_FALSE(value.ok());
  EXPECT_EQ(
      value.error(),
      "invalid args `maxBytes` for command `read_recent_logs`: command read_recent_logs missing required key "
      "maxBytes");
}

TEST(Args, TypesAreCheckedStrictly) {
  struct Case {
    const char* json;
    bool u32_ok;
  };
  // Fractions, exponents, negatives, 2^32 and other types are refused for a 32-bit count.
  const Case cases[] = {{"1280", true},    {"0", true},     {"4294967295", true}, {"4294967296", false},
                        {"1280.0", false}, {"1e3", false},  {"-1", false},        {"\"12\"", false},
                        {"true", false},   {"null", false}, {"[1]", false}};
  for (const auto& c : cases) {
    // Parsing from text keeps 1280 and 1280.0 apart; the second is refused although its value is
    // whole.
    const Json args = {{"width", Json::parse(c.json)}};
    EXPECT_EQ(arg<std::uint32_t>("start_native_share", args, "width").ok(), c.u32_ok) << c.json;
  }
  auto wrong = arg<bool>("set_mouse_hook", Json{{"on", "yes"}}, "on");
  ASSERT_FALSE(wrong.ok());
  EXPECT_EQ(
      wrong.error(),
      "invalid args `on` for command `set_mouse_hook`: invalid type: string \"yes\", expected a boolean");
}

TEST(Args, OptionalAcceptsMissingAndNull) {
  using Hwnd = std::optional<std::string>;
  EXPECT_FALSE(arg<Hwnd>("c", Json::object(), "windowHwnd")->has_value());
  EXPECT_FALSE(arg<Hwnd>("c", Json{{"windowHwnd", nullptr}}, "windowHwnd")->has_value());
  // The first star opens the result, the second the optional inside it.
  EXPECT_EQ(**arg<Hwnd>("c", Json{{"windowHwnd", "42"}}, "windowHwnd"), "42");
  EXPECT_FALSE(arg<Hwnd>("c", Json{{"windowHwnd", 42}}, "windowHwnd").ok());
}

TEST(Args, ListOfTexts) {
  EXPECT_EQ(*arg<std::vector<std::string>>("window_previews", Json{{"hwnds", {"1", "2"}}}, "hwnds"),
            (std::vector<std::string>{"1", "2"}));
  // One element of the wrong type fails the whole list; it is not skipped.
  EXPECT_FALSE(arg<std::vector<std::string>>("window_previews", Json{{"hwnds", {"1", 2}}}, "hwnds").ok());
}
