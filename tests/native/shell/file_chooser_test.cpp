/*
 * Covers two choices made before a file dialog opens: the starting folder, taken from earlier
 * selections or else the home, and the name patterns derived from the types an input accepts. An
 * empty type list gives no patterns.
 */
#include "shell/file_chooser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace murvela::shell {
namespace {

bool has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

TEST(FileChooser, OpensWhereTheLastChoiceWasElseInTheHome) {
  const auto here = std::filesystem::temp_directory_path();
  EXPECT_EQ(file_chooser_folder({}, "/home/ana"), "/home/ana");
  // Only the folder part counts: the test never creates foto.png, yet its parent is chosen.
  EXPECT_EQ(file_chooser_folder({(here / "foto.png").string()}, "/home/ana"), here.string());
  // a folder that is gone is no place to start
  EXPECT_EQ(file_chooser_folder({"/sem/essa/pasta/foto.png"}, "/home/ana"), "/home/ana");
}

TEST(FileChooser, OffersTheNamesOfTheTypesTheInputTakes) {
  EXPECT_TRUE(file_chooser_patterns({}).empty());
  // Types come as MIME names or as extensions, in either case: "IMAGE/JPEG" gives both *.jpg and
  // *.jpeg, ".WebP" gives *.webp.
  const auto images = file_chooser_patterns({"image/png", "IMAGE/JPEG", ".WebP", "image/gif"});
  for (const char* pattern : {"*.png", "*.jpg", "*.jpeg", "*.webp", "*.gif"})
    EXPECT_TRUE(has(images, pattern)) << pattern;
  EXPECT_FALSE(has(images, "*.txt"));
  const auto any_image = file_chooser_patterns({"image/*"});
  EXPECT_TRUE(has(any_image, "*.png"));
  EXPECT_TRUE(has(any_image, "*.svg"));
  EXPECT_FALSE(has(any_image, "*.mp3"));
  // each pattern once, however many types name it
  EXPECT_EQ(std::count(any_image.begin(), any_image.end(), "*.png"), 1);
}

}  // namespace
}  // namespace murvela::shell
