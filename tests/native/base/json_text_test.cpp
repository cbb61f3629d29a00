/*
 * Checks how JSON text is read under a nesting limit and how a page's argument text passes through
 * the same kind of checks. The first test fixes the reasons for a refusal, the second the argument
 * error that carries them to the page with the command's name.
 */
#include "base/json_text.h"

#include <gtest/gtest.h>

#include "shell/args.h"

namespace murvela {
namespace {

// nested(2) is "[[]]": valid JSON whose deepest point is exactly the given depth.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonText, ReadsWithALimitOnNestingAndSaysWhyATextIsNone) {
  struct Case {
    std::string text;
    const char* error;  // nullptr: read
  };
  const Case cases[] = {
      {R"({"a":[1,{"b":"[[[["}]})", nullptr},  // brackets inside strings do not count
      {nested(128), nullptr},
      {nested(129), "nested deeper than 128 levels"},
      {nested(100'000), "nested deeper than 128 levels"},  // overflowed the stack where it went next
      {R"({"a":"\ud800"})", "not valid UTF-8 text"},       // a lone surrogate
      {"{\"a\":\"\xff\"}", "not valid UTF-8 text"},
      {"{\"a\":", "not valid JSON"},
      {"", "not valid JSON"},
  };
  for (const auto& c : cases) {
    const auto read = read_json_text(c.text);
    if (!c.error) {
      EXPECT_TRUE(read.ok()) << c.text.substr(0, 40) << ": " << read.error();
    } else {
      ASSERT_FALSE(read.ok()) << c.text.substr(0, 40);
      // Only the start is compared, as more detail may follow the reason.
      EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
    }
  }
}

TEST(PageArgs, AreAnObjectOrNothingAndEveryOtherTextGetsTheArgumentError) {
  // A call without arguments arrives as "null" and is read as an empty record, so it is not an
  // error.
  EXPECT_EQ(*shell::read_page_args("log_dir", "null"), Json::object());
  EXPECT_EQ(*shell::read_page_args("set_mouse_hook", R"({"on":true})"), (Json{{"on", true}}));
  struct Case {
    std::string text;
    std::string error;
  };
  // A list is valid JSON but no record, so it gets a message of its own. Texts ending in "(" are
  // the fixed part before the detail in brackets.
  const Case cases[] = {
      {"[1]", "invalid args for command `c`: not a JSON object"},
      {"{\"a\":" + nested(100'000) + "}",
       "invalid args for command `c`: the arguments are nested deeper than 128 levels"},
      // The page's JSON writes a lone surrogate as an escape; it was "not a JSON object".
      {R"({"message":"\udc00"})", "invalid args for command `c`: the arguments are not valid UTF-8 text ("},
      {"{", "invalid args for command `c`: the arguments are not valid JSON ("},
  };
  for (const auto& c : cases) {
    const auto read = shell::read_page_args("c", c.text);
    ASSERT_FALSE(read.ok()) << c.text.substr(0, 40);
    EXPECT_TRUE(read.error().starts_with(c.error)) << read.error();
  }
}

}  // namespace
}  // namespace murvela
