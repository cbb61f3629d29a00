/*
 * Writes log records as single lines to a size-limited file and, if asked, to standard output.
 * Starting builds the sinks and stores them in one registry guarded by a mutex; a write looks up
 * or creates the logger for its target there, then logs through it after releasing that mutex. The
 * sinks share one line format, which the public line-formatting function also uses. Records
 * written before a start or after a stop are dropped.
 */
#include "base/log.h"

#include <fcntl.h>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace murvela::log {
namespace {

spdlog::level::level_enum to_spdlog(Level level) {
  switch (level) {
    case Level::trace:
      return spdlog::level::trace;
    case Level::debug:
      return spdlog::level::debug;
    case Level::info:
      return spdlog::level::info;
    case Level::warn:
      return spdlog::level::warn;
    case Level::error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

// Levels above error have no name of their own and are shown as ERROR.
std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::trace:
      return "TRACE";
    case spdlog::level::debug:
      return "DEBUG";
    case spdlog::level::info:
      return "INFO";
    case spdlog::level::warn:
      return "WARN";
    default:
      return "ERROR";
  }
}

// A record is one line whatever its text holds: control characters are written as escapes, so a message
// (a page's own, for one) cannot end its line and forge the next.
void append_escaped(std::string& out, std::string_view message) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : message) {
    // Plain char may be signed, so the cast keeps bytes from 0x80 up out of the control range.
    // They pass unchanged, which leaves UTF-8 text intact.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      // Two hex digits, high half first: byte 0x1b becomes \x1b.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
}

// Appends the stamp in UTC, the level, the target and the escaped message, without a final
// newline; the formatter adds that for the sinks.
void append_line(std::string& out, std::chrono::system_clock::time_point time, std::string_view level,
                 std::string_view target, std::string_view message) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[40];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  out += stamp;
  out += '[';
  out += level;
  out += "][";
  out += target;
  out += "] ";
  append_escaped(out, message);
}

// The record's target travels as the logger's name.
class LineFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    std::string line;
    append_line(line, msg.time, level_name(msg.level), {msg.logger_name.data(), msg.logger_name.size()},
                {msg.payload.data(), msg.payload.size()});
    line += '\n';
    dest.append(line.data(), line.data() + line.size());
  }
  // The formatter holds no state, so a new one is equal to a copy.
  std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }
};

// One file, never past its maximum: the newest lines are kept. A record the disk took only part of (a full
// disk) leaves its line open; the next record then starts on a line of its own.
class CappedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Appending keeps the lines of earlier runs, so the size and the open-line flag are taken from
  // what the file already holds. The exception for a file that cannot be opened is turned into an
  // error result by start().
  CappedFileSink(std::filesystem::path path, std::uint64_t max_size)
      : path_(std::move(path)), max_(max_size) {
    if (!open_file(O_APPEND)) throw std::runtime_error("cannot open " + path_.string());
    std::error_code ec;
    size_ = std::filesystem::file_size(path_, ec);
    if (ec) size_ = 0;
    line_open_ = size_ > 0 && !ends_with_newline();
  }
  ~CappedFileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }

 protected:
  // The base sink calls this with its own mutex held, so the members below need no further
  // locking.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (line.size() > max_) return;  // a single record bigger than the whole file cannot be kept
    // Must come before the size test, since a replaced file resets the size to zero.
    reopen_if_removed();
    // The extra byte allows for the newline that may be put in front. With a maximum of 1000, a
    // size of 980 and a 30-byte line, 1011 exceeds the limit and the file is cut to its newest 500
    // bytes or fewer.
    if (size_ + line.size() + 1 > max_) keep_newest(max_ / 2);
    // If the file could not be opened, this record is lost; the next one tries to open it again.
    if (fd_ < 0) return;
    std::string text;
    if (line_open_) text += '\n';
    text.append(line.data(), line.size());
    write_out(text);
  }
  // Nothing to do: records go straight to the system through write(), with no buffer held here.
  void flush_() override {}

 private:
  bool open_file(int mode) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0644);
    return fd_ >= 0;
  }

  // An empty or unreadable file counts as ending properly, because the failed read returns true.
  bool ends_with_newline() const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(-1, std::ios::end);
    char last = '\n';
    return !in.get(last) || last == '\n';
  }

  // Writes what the disk takes; a part of a line leaves the line open.
  void write_out(std::string_view text) {
    std::size_t written = 0;
    while (written < text.size()) {
      const ssize_t n = ::write(fd_, text.data() + written, text.size() - written);
      // A signal interrupted the call before any byte was taken, so it is simply repeated. Other
      // errors give up on the rest of the text.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    size_ += written;
    if (written > 0) line_open_ = text[written - 1] != '\n';
  }

  // Someone removed the file (to clear the log): start a new one rather than write into the removed one.
  void reopen_if_removed() {
    std::error_code ec;
    if (fd_ >= 0 && std::filesystem::exists(path_, ec)) return;
    if (fd_ >= 0) ::close(fd_);
    open_file(O_APPEND);
    size_ = 0;
    line_open_ = false;
  }

  // Reads the file back into memory before reopening it with O_TRUNC, which empties it, and then
  // writes the kept tail.
  void keep_newest(std::uint64_t budget) {
    ::close(fd_);
    fd_ = -1;
    std::string content;
    {
      std::ifstream in(path_, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t start = content.size() > budget ? content.size() - budget : 0;
    if (start > 0) {
      // Moves on past the next newline so the kept part begins with a whole line. For 1000 bytes
      // and a budget of 500, a newline at 520 makes the start 521 and keeps 479 bytes. With no
      // newline found, nothing is kept.
      const auto newline = content.find('\n', start);
      start = newline == std::string::npos ? content.size() : newline + 1;
    }
    if (!open_file(O_TRUNC)) return;
    size_ = 0;
    line_open_ = false;
    write_out(std::string_view(content).substr(start));
  }

  std::filesystem::path path_;
  std::uint64_t max_;
  // Stays at -1 while no file is open.
  int fd_ = -1;
  // Counts the bytes actually written, so the disk need not be asked for the size at each record.
  std::uint64_t size_ = 0;
  bool line_open_ = false;
};

// The mutex guards all the other fields. Loggers are cached by target, and the transparent
// comparison lets them be found by string_view without building a string.
struct Registry {
  std::mutex mutex;
  std::vector<spdlog::sink_ptr> sinks;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  spdlog::level::level_enum level = spdlog::level::info;
  bool started = false;
};

// Created on first use, so it is ready even for calls made during static initialisation.
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

std::string format_line(std::chrono::system_clock::time_point time, Level level, std::string_view target,
                        std::string_view message) {
  std::string line;
  append_line(line, time, level_name(to_spdlog(level)), target, message);
  return line;
}

Result<void> start(const Settings& settings) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Built in a local list first, so a failure leaves the registry and any running log as they
  // were.
  std::vector<spdlog::sink_ptr> sinks;
  try {
    std::filesystem::create_directories(settings.folder);
    sinks.push_back(std::make_shared<CappedFileSink>(
        settings.folder / (settings.base_name + "." + settings.extension), settings.max_file_size));
    if (settings.to_stdout) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  } catch (const std::exception& error) {
    return make_error(std::string("the log could not start: ") + error.what());
  }
  for (auto& sink : sinks) sink->set_formatter(std::make_unique<LineFormatter>());
  r.sinks = std::move(sinks);
  // Cached loggers still point at the previous sinks and must be made anew.
  r.loggers.clear();
  r.level = to_spdlog(settings.level);
  r.started = true;
  return {};
}

// A write already under way shares ownership of its logger and sinks, so the file closes when the
// last holder lets go.
void stop() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.loggers.clear();
  r.sinks.clear();
  r.started = false;
}

void write(Level level, std::string_view target, std::string_view message) {
  auto& r = registry();
  std::shared_ptr<spdlog::logger> logger;
  {
    std::lock_guard lock(r.mutex);
    if (!r.started || to_spdlog(level) < r.level) return;
    auto it = r.loggers.find(target);
    if (it == r.loggers.end()) {
      auto made = std::make_shared<spdlog::logger>(std::string(target), r.sinks.begin(), r.sinks.end());
      // A new spdlog logger starts at info, so without this trace and debug records would be
      // dropped.
      made->set_level(r.level);
      it = r.loggers.emplace(std::string(target), std::move(made)).first;
    }
    logger = it->second;
  }
  // Logged outside the registry's lock, so slow output does not hold up lookups; the sinks lock
  // themselves. The text is passed as a plain string, not a format, so braces in it stay literal.
  logger->log(to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

void flush() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // This matters for standard output, whose sink is buffered.
  for (auto& sink : r.sinks) sink->flush();
}

}  // namespace murvela::log
