/*
 * Checks that make_own_folder ends with a usable folder at the given path, whatever stood there
 * before. Something that is no folder is renamed, not deleted, and the result carries its new
 * path; an empty optional means nothing had to be moved.
 */
#include "os/own_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_app.h"

namespace fs = std::filesystem;
using murvela::os::make_own_folder;

namespace {

std::string read(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A file named like one of the program's folders (a store once saved as "logs") stopped every later start.
TEST(OwnFolder, AFileInTheFoldersPlaceIsMovedAsideAndTheFolderMade) {
  murvela::fakes::TempDir dir;
  std::ofstream(dir.path / "logs") << "{\"a\":1}";
  const auto made = make_own_folder(dir.path / "logs");
  ASSERT_TRUE(made.ok()) << made.error();
  // Two layers: the result says whether the folder could be made, the optional inside it whether
  // something was moved aside.
  ASSERT_TRUE(made->has_value());
  EXPECT_TRUE(fs::is_directory(dir.path / "logs"));
  // The moved file stays beside the folder, where its owner can find it.
  EXPECT_EQ((*made)->parent_path(), dir.path);
  EXPECT_TRUE((*made)->filename().string().starts_with("logs.moved-")) << **made;
  EXPECT_EQ(read(**made), "{\"a\":1}") << "kept as it was";

  // The next one the same second gets a name of its own.
  fs::remove(dir.path / "logs");
  std::ofstream(dir.path / "logs") << "again";
  const auto second = make_own_folder(dir.path / "logs");
  ASSERT_TRUE(second.ok() && second->has_value());
  EXPECT_NE(**second, **made);
  EXPECT_EQ(read(**second), "again");
}

TEST(OwnFolder, AFolderOrAFreePlaceIsLeftAsItIs) {
  murvela::fakes::TempDir dir;
  fs::create_directories(dir.path / "webview");
  std::ofstream(dir.path / "webview" / "kept") << "x";
  fs::create_directories(dir.path / "real");
  fs::create_directory_symlink(dir.path / "real", dir.path / "linked");
  // Covers a folder with content, a link to a folder, and a free place whose parent is missing
  // too.
  for (const char* name : {"webview", "linked", "new/inner"}) {
    const auto made = make_own_folder(dir.path / name);
    ASSERT_TRUE(made.ok()) << name << ": " << made.error();
    EXPECT_FALSE(made->has_value()) << name;
    EXPECT_TRUE(fs::is_directory(dir.path / name)) << name;
  }
  EXPECT_TRUE(fs::exists(dir.path / "webview" / "kept"));
  // A link that leads to a folder counts as one and must not be replaced by a real folder.
  EXPECT_TRUE(fs::is_symlink(dir.path / "linked"));
}

TEST(OwnFolder, ALinkToNothingIsMovedAside) {
  murvela::fakes::TempDir dir;
  fs::create_symlink(dir.path / "gone", dir.path / "webview-cache");
  const auto made = make_own_folder(dir.path / "webview-cache");
  ASSERT_TRUE(made.ok() && made->has_value());
  // is_symlink looks at the link itself; exists would follow it to the missing target and say
  // false, as if the place were free.
  EXPECT_TRUE(fs::is_symlink(**made));
  EXPECT_TRUE(fs::is_directory(dir.path / "webview-cache"));
  EXPECT_FALSE(fs::exists(dir.path / "gone")) << "the link's target is not made";
}
