/*
 * Installs real tar archives over a small fake installation and checks the files left behind. The
 * fixture lays out an old program, packs a release folder with the system's tar and hands the
 * archive's bytes to the installer. One test covers a good release; the other feeds in archives
 * that must be refused and checks after each that the old program and data are intact.
 */
#include "shell/plugins/updater/update_installer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/plugins/updater/spawn.h"

namespace fs = std::filesystem;
using murvela::updater::install_archive;

namespace {

// Owns one temporary root that holds the installation, the release folders and the archive, and
// deletes it all at the end. keep.txt stands for a file that no release brings.
struct Fixture {
  fs::path root;
  fs::path install;
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "murvela-install-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    install = root / "install";
    fs::create_directories(install / "lib");
    write(install / "murvela", "old program", 0755);
    write(install / "lib" / "data.bin", "old data", 0644);
    write(install / "keep.txt", "not in the update", 0644);
  }
  ~Fixture() { fs::remove_all(root); }

  static void write(const fs::path& path, const std::string& text, mode_t mode) {
    // Parent folders are made on demand, so a test can write lib/data.bin into a release folder
    // that does not exist yet.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), mode);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Packs the folder's contents the way a release is packed.
  std::string pack(const fs::path& folder) const {
    // The archive lies beside the folder being packed, not in it, so tar does not try to pack its
    // own output.
    const fs::path archive = root / "update.tar.gz";
    // The -C option with "." stores names relative to the folder, such as ./murvela, with no
    // temporary path in them.
    EXPECT_EQ(*murvela::plugins::run_and_wait({"tar", "-czf", archive.string(), "-C", folder.string(), "."}),
              0);
    return read(archive);
  }
  // Looks at the contents and also for staging entries, since a refused update must clean up what
  // it had unpacked.
  void expect_unchanged() const {
    EXPECT_EQ(read(install / "murvela"), "old program");
    EXPECT_EQ(read(install / "lib" / "data.bin"), "old data");
    for (const auto& entry : fs::directory_iterator(install))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".murvela-update")) << "staging left behind";
  }
};

}  // namespace

TEST(UpdateInstaller, ReplacesTheProgramFilesAndKeepsTheRest) {
  Fixture f;
  const fs::path release = f.root / "release";
  Fixture::write(release / "murvela", "new program", 0755);
  Fixture::write(release / "lib" / "data.bin", "new data", 0644);
  Fixture::write(release / "lib" / "added.bin", "added", 0644);
  const auto installed = install_archive(f.pack(release), f.install, "murvela");
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(Fixture::read(f.install / "murvela"), "new program");
  // The right content is not enough: the program must still be executable after the swap.
  EXPECT_EQ(::access((f.install / "murvela").c_str(), X_OK), 0);
  EXPECT_EQ(Fixture::read(f.install / "lib" / "data.bin"), "new data");
  EXPECT_EQ(Fixture::read(f.install / "lib" / "added.bin"), "added");
  // A file that the archive does not mention survives, so the update merges into the folder
  // instead of replacing it whole.
  EXPECT_EQ(Fixture::read(f.install / "keep.txt"), "not in the update");
  for (const auto& entry : fs::directory_iterator(f.install))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".murvela-update"));
}

TEST(UpdateInstaller, ChangesNothingWhenTheArchiveCannotBeInstalled) {
  Fixture f;
  {
    // A well-formed archive, but without the program named in the third argument. It must be
    // refused before its newer data.bin replaces the old one.
    const fs::path release = f.root / "no-program";
    Fixture::write(release / "lib" / "data.bin", "new data", 0644);
    EXPECT_FALSE(install_archive(f.pack(release), f.install, "murvela").ok());
    f.expect_unchanged();
  }
  {
    const fs::path release = f.root / "with-link";
    Fixture::write(release / "murvela", "new program", 0755);
    // The program is present here, so the link is the only reason to refuse. Once installed, it
    // would make lib point outside the installation.
    fs::create_symlink("/etc/passwd", release / "lib");
    EXPECT_FALSE(install_archive(f.pack(release), f.install, "murvela").ok());
    f.expect_unchanged();
  }
  // These bytes are not an archive at all, so the failure comes at unpacking. The same fixture
  // serves all three cases, which works because each one must leave it unchanged.
  EXPECT_FALSE(install_archive("not a tar file", f.install, "murvela").ok());
  f.expect_unchanged();
}
