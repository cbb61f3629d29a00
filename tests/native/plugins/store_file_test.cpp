/*
 * Exercises the preference stores from the name check to the file on disk. A registry bound to one
 * folder opens a store by bare file name, merges the file with the given defaults and hands out a
 * shared map; changes stay in memory until save(). The later tests put damaged files, leftovers
 * and folders in the way and then look at the folder and the log. Where a test reads the log, it
 * stops logging first and keeps the log in a separate folder, so that listings of the store's
 * folder stay exact.
 */
#include "shell/plugins/store/store_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "base/log.h"
#include "fake_app.h"

namespace fs = std::filesystem;
using murvela::Json;
using murvela::store::check_store_name;
using murvela::store::StoreRegistry;

namespace {

// Owns a fresh folder for one test. Declare it before the registry, so that it is destroyed after
// the registry and the stores that use it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "murvela-store-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(StoreName, AcceptsOnlyABareFileName) {
  EXPECT_TRUE(check_store_name("prefs.json").ok());
  EXPECT_TRUE(check_store_name(".hidden.json").ok());
  // Both kinds of slash are refused wherever they stand, even at the end, and so are the names
  // that mean the folder itself or its parent.
  for (const char* path : {"", ".", "..", "../prefs.json", "/etc/passwd", "sub/prefs.json", "a\\b.json",
                           "prefs.json/", "~/prefs.json"})
    EXPECT_FALSE(check_store_name(path).ok()) << path;
  // The length is given because a view built from the bare literal would end at the zero and hold
  // just "a".
  EXPECT_FALSE(check_store_name(std::string_view("a\0b", 3)).ok());
  // The data folder's own entries: a store under one of these names replaced the log folder or the web
  // profile, and every later start failed.
  for (const char* own : {"logs", "webview", "webview-cache"})
    EXPECT_FALSE(check_store_name(own).ok()) << own;
  EXPECT_EQ(check_store_name("logs").error(),
            "Arquivo de preferências recusado: \"logs\" é uma pasta do próprio programa.");
  // The program's own names are refused as whole names, not as prefixes.
  EXPECT_TRUE(check_store_name("logs.json").ok());
  // Common Linux file systems allow 255 bytes in a file name, so 256 is one too many.
  EXPECT_FALSE(check_store_name(std::string(256, 'a')).ok());
  EXPECT_EQ(check_store_name("../x").error(),
            "Arquivo de preferências recusado: \"../x\" não é um nome de arquivo simples.");
}

TEST(StoreRegistry, SharesOneMapPerFileAndRefusesPathsOutsideTheFolder) {
  TempDir dir;
  // The registry gets a subfolder, so ../escape.json would land in the test's own folder, where
  // its absence can be checked.
  StoreRegistry registry(dir.path() / "data");
  auto a = registry.open("prefs.json", Json::object());
  auto b = registry.open("prefs.json", Json::object());
  ASSERT_TRUE(a.ok() && b.ok());
  // Both opens must return the same object. With two maps for one file, the later save would
  // overwrite the other's changes.
  EXPECT_EQ(a->get(), b->get());
  (*a)->set("dravo.accent", "#112233");
  EXPECT_EQ((*b)->get("dravo.accent"), Json("#112233"));

  EXPECT_FALSE(registry.open("../escape.json", Json::object()).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "escape.json"));
}

TEST(StoreFile, SavesAtomicallyAndReloadsWhatTheFileHolds) {
  TempDir dir;
  StoreRegistry registry(dir.path());
  // A default counts as an entry of the map from the start, though it is not yet on disk.
  auto store = *registry.open("prefs.json", Json{{"dravo.sfx", "on"}});
  EXPECT_FALSE(fs::exists(dir.path() / "prefs.json")) << "nothing is written before a save";
  store->set("dravo.status", "dnd");
  ASSERT_TRUE(store->save().ok());
  // The save writes the defaults together with the values that were set.
  EXPECT_EQ(Json::parse(read(dir.path() / "prefs.json")),
            (Json{{"dravo.sfx", "on"}, {"dravo.status", "dnd"}}));
  for (const auto& entry : fs::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename(), "prefs.json") << "no temporary file is left behind";

  store->set("dravo.status", "invisible");
  // Reloading drops changes that were not saved: "invisible" exists only in memory, so the saved
  // "dnd" comes back.
  store->reload();
  EXPECT_EQ(store->get("dravo.status"), Json("dnd"));
}

TEST(StoreFile, AnswersEveryQueryOfTheMap) {
  TempDir dir;
  StoreRegistry registry(dir.path());
  auto store = *registry.open("prefs.json", Json{{"dravo.sfx", "on"}});
  store->set("dravo.n", 3);
  EXPECT_TRUE(store->has("dravo.n"));
  EXPECT_EQ(store->get("missing"), std::nullopt);
  // In the order the keys were written.
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"dravo.sfx", "dravo.n"}));
  EXPECT_EQ(store->values(), (std::vector<Json>{"on", 3}));
  EXPECT_EQ(store->size(), 2u);
  // erase() tells whether the key was there, so the second call answers false.
  EXPECT_TRUE(store->erase("dravo.n"));
  EXPECT_FALSE(store->erase("dravo.n"));
  // clear() removes the defaults as well; reset() then brings them back.
  store->clear();
  EXPECT_EQ(store->size(), 0u);
  store->reset();
  EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, Json>>{{"dravo.sfx", "on"}}));
}

TEST(StoreFile, AFileThatCannotBeReadIsSetAsideAndTheDefaultsUsed) {
  // Each text fails in its own way: broken syntax, nesting 100,000 levels deep on its own and
  // under a key, valid JSON that is not an object, and a byte that is not valid UTF-8.
  const std::string cases[] = {
      "{not json",
      std::string(100'000, '[') + std::string(100'000, ']'),  // overflowed the reader's stack at every start
      "{\"dravo.a\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}",
      "[\"a list\"]",
      "{\"dravo.a\":\"\xff\"}",
  };
  for (const auto& text : cases) {
    TempDir dir;
    std::ofstream(dir.path() / "prefs.json", std::ios::binary) << text;
    murvela::fakes::TempDir logs;
    // Logging has to run before the open, because the open is what writes the warning checked
    // below.
    ASSERT_TRUE(
        murvela::log::start({logs.path, "murvela", "log", murvela::log::Level::info, 5'000'000, false}).ok());
    StoreRegistry registry(dir.path());
    const auto opened = registry.open("prefs.json", Json{{"dravo.sfx", "on"}});
    murvela::log::stop();
    // A damaged file is no error for the caller: the open succeeds and the store holds the
    // defaults alone.
    ASSERT_TRUE(opened.ok()) << text.substr(0, 30) << ": " << opened.error();
    EXPECT_EQ((*opened)->entries(), (std::vector<std::pair<std::string, Json>>{{"dravo.sfx", "on"}}));
    // The file is moved, not copied, so its old name is free for the next save.
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.json"));
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(dir.path())) kept.push_back(entry.path());
    // Exactly one entry may remain, which also rules out a temporary file or a fresh prefs.json
    // written by the open.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].filename().string().starts_with("prefs.json.corrupt-")) << kept[0];
    EXPECT_EQ(read(kept[0]), text) << "the file is kept as it was";
    const auto log = read(logs.path / "murvela.log");
    EXPECT_NE(log.find("[WARN][murvela_lib::store] prefs.json could not be read (it is "), std::string::npos)
        << log;
    EXPECT_NE(log.find("kept as " + kept[0].filename().string()), std::string::npos) << log;
    // The next save writes a new file beside the one set aside.
    (*opened)->set("dravo.status", "dnd");
    ASSERT_TRUE((*opened)->save().ok());
    EXPECT_EQ(Json::parse(read(dir.path() / "prefs.json"))["dravo.status"], "dnd");
  }
}

TEST(StoreFile, TemporaryFilesOfUnfinishedSavesAreRemovedAtOpen) {
  TempDir dir;
  std::ofstream(dir.path() / "prefs.json") << R"({"dravo.sfx":"off"})";
  // Only the names a save makes go; a user's own copy beside the file ("prefs.json.backup", six letters as
  // a temporary name has) stays.
  for (const char* name :
       {"prefs.json.save-a1B2c3", "prefs.json.save-XXXXXX", "prefs.json.backup", "prefs.json.a1B2c3",
        "other.json.save-a1B2c3", "prefs.json.corrupt-1", "prefs.json.save-a1B2c", "prefs.json.save-a1B2c3d"})
    std::ofstream(dir.path() / name) << "{";
  // The ending "folder" has six letters too, so this name fits the pattern of a temporary file. It
  // stays because it is a directory.
  fs::create_directory(dir.path() / "prefs.json.save-folder");
  StoreRegistry registry(dir.path());
  auto store = *registry.open("prefs.json", Json::object());
  // The cleanup does not disturb the real file, whose value is still loaded.
  EXPECT_EQ(store->get("dravo.sfx"), Json("off"));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  // Two of the names are gone. The ending after "save-" must have exactly six characters: a1B2c3
  // goes, while a1B2c with five and a1B2c3d with seven stay. Files of other.json stay too, since
  // only prefs.json was opened.
  EXPECT_EQ(left,
            (std::set<std::string>{"prefs.json", "prefs.json.backup", "prefs.json.a1B2c3",
                                   "other.json.save-a1B2c3", "prefs.json.corrupt-1", "prefs.json.save-a1B2c",
                                   "prefs.json.save-a1B2c3d", "prefs.json.save-folder"}));
}

TEST(StoreFile, AFolderUnderTheStoresNameIsLeftWhereItIs) {
  TempDir dir;
  // The inner folder gives the directory some content, so the test can show that nothing in it was
  // lost.
  fs::create_directories(dir.path() / "notes.json" / "inside");
  murvela::fakes::TempDir logs;
  ASSERT_TRUE(
      murvela::log::start({logs.path, "murvela", "log", murvela::log::Level::info, 5'000'000, false}).ok());
  StoreRegistry registry(dir.path());
  const auto opened = registry.open("notes.json", Json{{"dravo.sfx", "on"}});
  // The open still succeeds and works from the defaults in memory; the trouble reaches the caller
  // at the save.
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ((*opened)->get("dravo.sfx"), Json("on"));
  (*opened)->reload();
  EXPECT_FALSE((*opened)->save().ok()) << "nothing replaces the folder";
  murvela::log::stop();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) left.insert(entry.path().filename().string());
  // The failed save must also clean up after itself, so the folder is the only entry left.
  EXPECT_EQ(left, std::set<std::string>{"notes.json"}) << "not set aside, nor left over by the save";
  EXPECT_TRUE(fs::exists(dir.path() / "notes.json" / "inside"));
  EXPECT_NE(read(logs.path / "murvela.log").find("notes.json is not a file; left in place"),
            std::string::npos);
}

TEST(StoreFile, AFailedSaveIsLogged) {
  TempDir dir;
  murvela::fakes::TempDir logs;
  StoreRegistry registry(dir.path() / "data");
  auto store = *registry.open("prefs.json", Json::object());
  fs::remove_all(dir.path() / "data");  // the folder went: the save cannot write its temporary file
  // Logging starts after the open, so the error found below comes from the save.
  ASSERT_TRUE(
      murvela::log::start({logs.path, "murvela", "log", murvela::log::Level::info, 5'000'000, false}).ok());
  store->set("dravo.sfx", "off");
  // A failure is reported twice, to the caller through the result and to the log.
  EXPECT_FALSE(store->save().ok());
  murvela::log::stop();
  EXPECT_NE(read(logs.path / "murvela.log").find("[ERROR][murvela_lib::store] prefs.json was not saved: "),
            std::string::npos);
}
