/*
 * Exercises the plain commands on inputs the tests build themselves: a made-up proc folder, a list
 * of process links, log folders with chosen file times, a window stub and raw byte strings. The
 * stream boost test is the exception, as it changes the priority of the running test process and
 * of a real forked child. Where files are needed, a test fills its own temporary folder through
 * the two helpers below and passes that path, or an app rooted there, to the command.
 */
#include "lib/plain_commands.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "base/utf8.h"
#include "fake_app.h"

using namespace murvela;
namespace fs = std::filesystem;

namespace {

// The parent folders come first because an ofstream creates a file but not its folder. Content is
// a string_view, so NUL bytes inside a command line are written too.
void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Writes the parts of a /proc entry the tests rely on. For pid 10 the stat line reads "10
// (javaw.exe) S 1 1 1 0 -1", with the parent's pid after the state letter. An empty exe leaves the
// link out, so the name can only come from the other files. The link's target need not exist.
void fake_process(const fs::path& proc, int pid, int ppid, const std::string& comm, std::string_view cmdline,
                  const std::string& exe = "") {
  const auto dir = proc / std::to_string(pid);
  write_file(dir / "stat", std::to_string(pid) + " (" + comm + ") S " + std::to_string(ppid) + " 1 1 0 -1\n");
  write_file(dir / "cmdline", cmdline);
  if (!exe.empty()) fs::create_symlink(exe, dir / "exe");
}

using namespace std::string_view_literals;

}  // namespace

TEST(RunningGames, NamesSortedOnceWithTheJavaGameDetected) {
  // The sv suffix on the command lines is needed: /proc separates arguments with NUL, and a plain
  // literal would end at the first one.
  fakes::TempDir dir;
  const auto proc = dir.path / "proc";
  fake_process(proc, 10, 1, "javaw.exe", "javaw.exe\0-cp\0x.jar\0net.minecraft.client.main.Main\0"sv,
               "/opt/java/bin/javaw.exe");
  fake_process(proc, 11, 1, "javaw.exe", "javaw.exe\0net.minecraft.Launcher\0"sv, "/opt/java/bin/javaw.exe");
  // Names are compared with their case, so this one is listed beside "javaw.exe". It sorts first
  // because 'J' (0x4A) comes before 'a' (0x61).
  fake_process(proc, 12, 1, "JAVAW.EXE", "JAVAW.EXE\0net.minecraft.Main\0"sv, "/opt/JAVAW.EXE");
  fake_process(proc, 13, 1, "java.exe", "java.exe\0-jar\0server.jar\0"sv, "/opt/java.exe");
  fake_process(proc, 14, 1, "steam", "/usr/bin/steam\0-silent\0"sv);
  // An empty command line and no exe link, as a kernel thread has. The name comes from the stat
  // line, and its slash is not taken for a path separator.
  fake_process(proc, 15, 2, "kworker/0:1", "");
  // comm is cut at 15 characters; the executable's name is not.
  fake_process(proc, 16, 1, "a-very-long-gam", "x"sv, "/games/a-very-long-game-name.bin");
  // Entries that are not process ids must be skipped: a folder with a word for its name and a
  // plain file.
  fs::create_directories(proc / "self");
  write_file(proc / "uptime", "1 1");
  EXPECT_EQ(lib::running_games(proc),
            (std::vector<std::string>{"JAVAW.EXE", "a-very-long-game-name.bin", "java.exe", "javaw.exe",
                                      "kworker/0:1", "minecraft:java", "steam"}));
}

TEST(StreamBoost, DescendantWalkVisitsEachOnceAndEndsOnCycles) {
  // 100 is the program; its recorded parent 300 is a reused id now held by one of its own grandchildren.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> links = {{100, 300}, {200, 100}, {201, 100},
                                                                      {300, 200}, {400, 1},   {201, 100}};
  // The walk from 100 finds 200 and 201, then 300 through 200. The link from 300 leads back to
  // 100, which is neither reported nor walked again; the second 201 link adds nothing, and 400
  // hangs under 1. The order found is left open, hence the sort.
  auto found = lib::descendants_of(100, links);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::uint32_t>{200, 201, 300}));
}

TEST(StreamBoost, ChangesTheProgramAndItsChildrenAndBack) {
  // The child only waits, so it stays alive while its priority is read. Should it wake, _exit ends
  // it without running the test program's own exit handlers.
  const pid_t child = fork();
  if (child == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // Going below the present nice value needs privilege, so the boosted value of -5 is checked only
  // as root. Going back to 0 is checked for every user.
  const bool privileged = geteuid() == 0;
  if (privileged) {
    EXPECT_EQ(lib::set_stream_boost(true), 2u);
    errno = 0;
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(child)), -5);
  }
  // The count is this process plus the forked child, so the test relies on having no other
  // children.
  EXPECT_EQ(lib::set_stream_boost(false), 2u);
  EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(child)), 0);
  kill(child, SIGKILL);
  // Until it is waited for, a killed child stays in the process table as a zombie with this
  // process as its parent, so the wait has to come before the last count.
  waitpid(child, nullptr, 0);
  // A child that has ended is no longer counted.
  EXPECT_EQ(lib::set_stream_boost(false), 1u);
}

// An empty folder, a folder holding only other names and a missing folder give the same error
// text.
TEST(RecentLogs, NoLogFileYet) {
  fakes::TempDir dir;
  EXPECT_EQ(lib::read_recent_logs_in(dir.path, 100).error(), "nenhum arquivo de log ainda");
  // Names that are not "*.log" are no candidates.
  for (const char* name : {"murvela.LOG", ".log", "murvela.log.1", "murvela.txt"})
    write_file(dir.path / name, "x");
  EXPECT_EQ(lib::read_recent_logs_in(dir.path, 100).error(), "nenhum arquivo de log ainda");
  EXPECT_EQ(lib::read_recent_logs_in(dir.path / "missing", 100).error(), "nenhum arquivo de log ainda");
}

TEST(RecentLogs, TailOfTheNewestFileAsText) {
  fakes::TempDir dir;
  const std::string fifty(50, 'a');
  write_file(dir.path / "old.log", "old");
  write_file(dir.path / "murvela.log", fifty);
  const auto now = fs::file_time_type::clock::now();
  // The times are set by hand because two files written in quick succession could carry the same
  // one, leaving the newest undecided.
  fs::last_write_time(dir.path / "old.log", now - std::chrono::hours(1));
  fs::last_write_time(dir.path / "murvela.log", now);
  // The limit counts bytes from the end: more than the file holds gives all of it, and 0 gives an
  // empty text rather than an error.
  EXPECT_EQ(*lib::read_recent_logs_in(dir.path, 200'000), fifty);
  EXPECT_EQ(*lib::read_recent_logs_in(dir.path, 0), "");
  EXPECT_EQ(*lib::read_recent_logs_in(dir.path, 3), "aaa");
  // A window that starts inside a two-byte character begins with U+FFFD.
  write_file(dir.path / "murvela.log", "ação");
  fs::last_write_time(dir.path / "murvela.log", now);
  // The text is six bytes, 61 C3 A7 C3 A3 6F. The last four start at A7, the second half of its
  // character, which becomes EF BF BD; the rest is intact.
  EXPECT_EQ(*lib::read_recent_logs_in(dir.path, 4), "\xEF\xBF\xBD\xC3\xA3o");
}

TEST(RecentLogs, ThroughTheAppLogFolder) {
  fakes::FakeApp app;
  fakes::TempDir dir;
  app.root = dir.path;
  EXPECT_EQ(lib::read_recent_logs(app, 10).error(), "nenhum arquivo de log ainda");
  write_file(dir.path / "data" / "logs" / "murvela.log", "[2026-12-15][20:00:00][INFO][t] m\n");
  EXPECT_EQ(*lib::read_recent_logs(app, 2), "m\n");
  EXPECT_EQ(*lib::log_dir(app), (dir.path / "data" / "logs").string());
}

namespace {
// A window whose actions succeed without doing anything. It reports itself hidden and has a fixed
// native handle but no widget.
struct FakeWindow : shell::Window {
  std::string name = "main";
  shell::WindowRecord r;
  const std::string& label() const override { return name; }
  const shell::WindowRecord& record() const override { return r; }
  Result<void> show() override { return {}; }
  Result<void> hide() override { return {}; }
  Result<void> unminimize() override { return {}; }
  Result<void> set_focus() override { return {}; }
  Result<void> close() override { return {}; }
  bool is_visible() const override { return false; }
  Result<std::uint64_t> native_handle() const override { return std::uint64_t{0x4200007}; }
  QWidget* widget() override { return nullptr; }
  QWebEngineView* web_view() override { return nullptr; }
};
}  // namespace

TEST(CaptureProtection, NeedsTheMainWindowAndWorksWhileItIsHidden) {
  fakes::FakeApp app;
  EXPECT_EQ(lib::set_capture_protection(app, true).error(), "main window not found");
  FakeWindow main;
  app.add_window(&main);
  EXPECT_TRUE(*lib::set_capture_protection(app, true));
  EXPECT_TRUE(*lib::set_capture_protection(app, false));
}

// A sequence that began well and was cut, such as E2 82, gives one replacement. Where the second
// byte cannot follow the first, each byte gives its own: C0 AF gives two, ED A0 80 three.
TEST(Utf8Lossy, ReplacesEachInvalidSequenceOnce) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain ascii", "plain ascii"},
      {"a\xC3\xA7\xC3\xA3o", "a\xC3\xA7\xC3\xA3o"},              // valid two-byte characters stay
      {"\xA3o", "\xEF\xBF\xBDo"},                                // a continuation byte alone
      {"x\xE2\x82", "x\xEF\xBF\xBD"},                            // a character cut at the end
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong form
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                  // a four-byte character stays
      {"\xFF", "\xEF\xBF\xBD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out);
}
