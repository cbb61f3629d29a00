/*
 * Checks the format of log lines and the one file they are written to: its size cap, its level
 * filter, the page's way in, and its recovery from a record cut short. The log is state of the
 * whole process: a test starts it on its own temporary folder, writes, and stops it before the
 * next test starts it again. The plugin test leaves the start to the plugin's setup.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>

#include "fake_app.h"
#include "shell/plugins/log/log_plugin.h"

using namespace murvela;

namespace {
// A missing file gives an empty string, so a failed search in the text can also mean there was no
// file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(Log, LineFormatIsBracketedUtcDateTimeLevelTarget) {
  // 2026-12-15 23:59:58 UTC: a local time zone must not shift it.
  const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1797379198));
  EXPECT_EQ(log::format_line(time, log::Level::info, "murvela_lib::mouse_hook::imp", "gancho instalado"),
            "[2026-12-15][23:59:58][INFO][murvela_lib::mouse_hook::imp] gancho instalado");
  EXPECT_EQ(log::format_line(time, log::Level::warn, "t", "m"), "[2026-12-15][23:59:58][WARN][t] m");
  EXPECT_EQ(log::format_line(time, log::Level::error, "t", "m"), "[2026-12-15][23:59:58][ERROR][t] m");
}

TEST(Log, WritesInfoAndAboveToTheOneFile) {
  fakes::TempDir dir;
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 5'000'000, false}).ok());
  log::debug("murvela_lib", "dropped debug record");
  // The braces must come out as written: a message is text, not a format string.
  log::info("murvela_lib", "kept {braces} stay");
  log::error("native-share", "falha");
  // The log is stopped before the file is read, so nothing is still on its way to it.
  log::stop();
  const auto text = read_file(dir.path / "murvela.log");
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("][INFO][murvela_lib] kept {braces} stay\n"), std::string::npos);
  EXPECT_NE(text.find("][ERROR][native-share] falha\n"), std::string::npos);
  EXPECT_EQ(text.front(), '[');
}

TEST(Log, FileStaysUnderItsCapKeepingTheNewestLinesAndNoCopies) {
  fakes::TempDir dir;
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 4000, false}).ok());
  // At 39 to 41 bytes a line these records come to about 20,000 bytes, five times the cap, so
  // older lines have to go while the log runs.
  for (int i = 0; i < 500; ++i) log::info("t", "line " + std::to_string(i));
  log::stop();
  const auto path = dir.path / "murvela.log";
  EXPECT_LE(std::filesystem::file_size(path), 4000u);
  const auto text = read_file(path);
  EXPECT_NE(text.find("] line 499\n"), std::string::npos);
  EXPECT_EQ(text.find("] line 0\n"), std::string::npos);
  EXPECT_EQ(text.front(), '[');  // cut at a line boundary
  int files = 0;
  // Counts whatever lies in the folder, so an older log kept under another name would show up.
  for ([[maybe_unused]] const auto& item : std::filesystem::directory_iterator(dir.path)) ++files;
  EXPECT_EQ(files, 1);
}

TEST(Log, PageLinesGoThroughThePluginAtTheSameLevel) {
  fakes::FakeApp app;
  fakes::TempDir dir;
  app.root = dir.path;
  // The folder is left empty in the settings; setup fills it in from the app, which is why the
  // file is looked for under data/logs.
  auto plugin = log::log_plugin(log::Settings{{}, "murvela", "log", log::Level::info, 5'000'000, false});
  ASSERT_TRUE(plugin.setup(app).ok());
  shell::CallContext call{app, "main", "murvela://app/index.html"};
  std::vector<std::pair<bool, Json>> answers;
  const auto log_line = [&](Json args) {
    plugin.functions.at("log")(call, args,
                               shell::Responder([&](bool ok, Json v) { answers.emplace_back(ok, v); }));
  };
  // Level 3 is written as INFO. Level 2 lies below the log's level: the line is dropped, yet the
  // page gets a success. Level 9 is no level and is refused.
  log_line({{"level", 3}, {"message", "from the page"}});
  log_line({{"level", 2}, {"message", "page debug"}});
  log_line({{"level", 9}, {"message", "x"}});
  log::stop();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(answers[0].first && answers[1].first);
  EXPECT_FALSE(answers[2].first);
  const auto text = read_file(dir.path / "data" / "logs" / "murvela.log");
  EXPECT_NE(text.find("[INFO][webview] from the page\n"), std::string::npos);
  EXPECT_EQ(text.find("page debug"), std::string::npos);
}

// Newline, return and tab become two-character escapes, other control bytes \x with two hex
// digits. Brackets stay, since without a real line break they cannot begin a record.
TEST(Log, AMessageIsOneLineWhateverItHolds) {
  const auto time = std::chrono::system_clock::time_point(std::chrono::seconds(1797379198));
  // A page wrote a newline and a forged record into its message.
  EXPECT_EQ(log::format_line(time, log::Level::info, "webview",
                             "ok\n[2026-12-15][23:59:59][ERROR][murvela_lib::run] forjada\r\t\x1b[31m\x7f"),
            "[2026-12-15][23:59:58][INFO][webview] ok\\n[2026-12-15][23:59:59][ERROR][murvela_lib::run] "
            "forjada\\r\\t\\x1b[31m\\x7f");
}

TEST(Log, ARecordAfterOneTheDiskCutStartsOnItsOwnLine) {
  fakes::TempDir dir;
  const auto path = dir.path / "murvela.log";
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 5'000'000, false}).ok());
  log::info("t", "first");
  // A full disk, as the file-size limit makes one: the next record gets only 12 bytes onto the disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past the limit fails instead of ending the process. Only the
  // soft limit is lowered, so it can be raised again without privilege.
  rlimit before{};
  getrlimit(RLIMIT_FSIZE, &before);
  rlimit full = before;
  // Twelve bytes are just the length of "[2026-12-15]", so the record is cut after its date and
  // has no newline.
  full.rlim_cur = std::filesystem::file_size(path) + 12;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  log::info("t", "cut by the full disk");
  log::info("t", "lost as the disk is full");
  // The limit holds for the whole process, so it is lifted before anything else has to write a
  // file.
  setrlimit(RLIMIT_FSIZE, &before);
  log::info("t", "after the disk had room again");
  log::stop();
  const auto text = read_file(path);
  const auto after = text.find("after the disk had room again");
  ASSERT_NE(after, std::string::npos) << text;
  const auto line_start = text.rfind('\n', after) + 1;
  EXPECT_EQ(text[line_start], '[') << text;
  // "[2026-12-15][20:00:00" is 21 characters, so finding the level there shows a complete time
  // stamp and nothing of the cut record before it.
  EXPECT_EQ(text.substr(line_start).find("][INFO][t] after the disk had room again\n"), 21u) << text;
  // The next start finds the cut line too.
  std::ofstream(path, std::ios::app) << "[2026-12-15][23:59:58][INFO][t] cut by a kil";
  // This start meets a file whose last line has no newline; the next record must still begin a
  // line, which the last check finds as a newline before the bracket.
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 5'000'000, false}).ok());
  log::info("t", "next start");
  log::stop();
  EXPECT_NE(read_file(path).find("cut by a kil\n["), std::string::npos);
}
