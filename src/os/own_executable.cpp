/*
 * Asks /proc/self for the running program's path and splits its command line at the NUL bytes.
 */
#include "os/own_executable.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace murvela::os {

Result<OwnExecutable> read_own_executable() {
  std::error_code ec;
  OwnExecutable own;
  own.path = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return make_error("não foi possível achar o próprio programa: " + ec.message());
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each argument ends in a NUL, so "a\0b\0" gives two arguments and no empty third.
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\0', start);
    own.arguments.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // With no readable command line the path stands in for argv[0], so a successful result has at
  // least one argument.
  if (own.arguments.empty()) own.arguments.push_back(own.path.string());
  return own;
}

}  // namespace murvela::os
