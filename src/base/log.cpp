#include "base/log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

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
  out += message;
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
  std::unique_ptr<spdlog::formatter> clone() const override { return std::make_unique<LineFormatter>(); }
};

// One file, never past its maximum: the newest lines are kept.
class CappedFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  CappedFileSink(std::filesystem::path path, std::uint64_t max_size)
      : path_(std::move(path)), max_(max_size) {
    file_ = std::fopen(path_.c_str(), "ab");
    if (!file_) throw std::runtime_error("cannot open " + path_.string());
    std::error_code ec;
    size_ = std::filesystem::file_size(path_, ec);
    if (ec) size_ = 0;
  }
  ~CappedFileSink() override {
    if (file_) std::fclose(file_);
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    if (line.size() > max_) return;  // a single record bigger than the whole file cannot be kept
    reopen_if_removed();
    if (size_ + line.size() > max_) keep_newest(max_ / 2);
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
    size_ += line.size();
  }
  void flush_() override {
    if (file_) std::fflush(file_);
  }

 private:
  // Someone removed the file (to clear the log): start a new one rather than write into the removed one.
  void reopen_if_removed() {
    std::error_code ec;
    if (file_ && std::filesystem::exists(path_, ec)) return;
    if (file_) std::fclose(file_);
    file_ = std::fopen(path_.c_str(), "ab");
    size_ = 0;
  }

  void keep_newest(std::uint64_t budget) {
    std::fclose(file_);
    file_ = nullptr;
    std::string content;
    {
      std::ifstream in(path_, std::ios::binary);
      content.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t start = content.size() > budget ? content.size() - budget : 0;
    if (start > 0) {
      const auto newline = content.find('\n', start);
      start = newline == std::string::npos ? content.size() : newline + 1;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_) return;
    std::fwrite(content.data() + start, 1, content.size() - start, file_);
    size_ = content.size() - start;
  }

  std::filesystem::path path_;
  std::uint64_t max_;
  std::FILE* file_ = nullptr;
  std::uint64_t size_ = 0;
};

struct Registry {
  std::mutex mutex;
  std::vector<spdlog::sink_ptr> sinks;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  spdlog::level::level_enum level = spdlog::level::info;
  bool started = false;
};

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
  r.loggers.clear();
  r.level = to_spdlog(settings.level);
  r.started = true;
  return {};
}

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
      made->set_level(r.level);
      it = r.loggers.emplace(std::string(target), std::move(made)).first;
    }
    logger = it->second;
  }
  logger->log(to_spdlog(level), spdlog::string_view_t(message.data(), message.size()));
}

void flush() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto& sink : r.sinks) sink->flush();
}

}  // namespace murvela::log
