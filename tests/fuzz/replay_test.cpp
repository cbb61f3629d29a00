// Replays the inputs kept in corpus/<target>/ (the starting inputs and every one a fuzzer found a fault with)
// through the fuzz targets, as part of the native tests: a fault mended stays mended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fuzz_target.h"

namespace murvela::fuzz {

namespace {
std::map<std::string, Target>& targets() {
  static std::map<std::string, Target> all;
  return all;
}
}  // namespace

bool register_target(const char* name, Target target) {
  targets()[name] = target;
  return true;
}

namespace {

TEST(FuzzRegressions, EveryKeptInputRunsCleanThroughItsTarget) {
  const std::filesystem::path corpus = MURVELA_FUZZ_CORPUS;
  ASSERT_GE(targets().size(), 15u);
  for (const auto& [name, target] : targets()) {
    const auto folder = corpus / name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no kept inputs for " << name;
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string input(std::istreambuf_iterator<char>(in), {});
      SCOPED_TRACE(entry.path().string());
      target(input);
      ++inputs;
    }
    EXPECT_GT(inputs, 0) << name;
  }
}

}  // namespace
}  // namespace murvela::fuzz
