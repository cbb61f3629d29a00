/*
 * Replaces a file so that a reader finds either the old contents or the new, not a mix. The bytes
 * go to a temporary sibling, are flushed to disk and only then renamed over the target; a failure
 * up to the rename leaves the target as it was. A process that dies in between leaves the sibling
 * behind, and is_unfinished_write recognises it by its name.
 */
#include "os/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

namespace murvela::os {

namespace {

constexpr std::string_view kTemporaryMark = ".save-";
constexpr std::size_t kTemporaryLetters = 6;  // mkstemp's XXXXXX

Error errno_error(const std::string& what) { return make_error(what + ": " + std::strerror(errno)); }

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
  // Placed in the target's folder because rename cannot cross file systems.
  std::string temp = target.string() + std::string(kTemporaryMark) + std::string(kTemporaryLetters, 'X');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno_error("não foi possível criar " + temp);
  const auto fail = [&](const std::string& what) {
    // Built first, since close and unlink may overwrite errno.
    Error error = errno_error(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("não foi possível escrever " + temp);
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) return fail("não foi possível gravar " + temp);
  // This path does not use fail: Linux releases the descriptor even when close reports an error,
  // and a second close could hit a file another thread has just opened.
  if (::close(fd) != 0) {
    Error error = errno_error("não foi possível gravar " + temp);
    ::unlink(temp.c_str());
    return error;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error error = errno_error("não foi possível substituir " + target.string());
    ::unlink(temp.c_str());
    return error;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

bool is_unfinished_write(std::string_view file, std::string_view target) {
  // The length is tested first so that substr stays in range. For "a.json" a match has 6 + 6 + 6 =
  // 18 characters, such as "a.json.save-x7Kq2Z".
  if (file.size() != target.size() + kTemporaryMark.size() + kTemporaryLetters || !file.starts_with(target) ||
      file.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark)
    return false;
  for (const char c : file.substr(target.size() + kTemporaryMark.size()))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace murvela::os
