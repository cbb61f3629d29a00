/*
 * Writes, removes and inspects the desktop entry that starts the program at login. enable()
 * creates the folder and writes the text from desktop_entry(), while disable() and is_enabled()
 * work on the same path from file(). Nothing is remembered between calls: the file on disk is the
 * only state, so changes made by other programs count.
 */
#include "shell/plugins/autostart/autostart_entry.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "os/atomic_file.h"

namespace murvela::autostart {

namespace {

// An argument of Exec: inside double quotes, the characters " ` $ \ are escaped with a backslash, and as the
// value is itself a string, every backslash is then doubled; a "%" would start a field code and is doubled.
std::string quote_exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      // The literal puts two backslashes in the file: $ becomes \\$, which reading the string
      // value turns into \$ and reading the quoted argument into $.
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      // One backslash becomes four: the string value halves them to two, the quoted argument to
      // one.
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Value strings cannot hold line breaks.
std::string single_line(std::string_view text) {
  // Each break character becomes one space, so a text cannot start a further key line in the
  // entry.
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

std::string desktop_entry(std::string_view name, std::string_view comment,
                          const std::filesystem::path& executable) {
  std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
  entry += "Name=" + single_line(name) + "\n";
  entry += "Comment=" + single_line(comment) + "\n";
  entry += "Exec=" + single_line(quote_exec_argument(executable.string())) + "\n";
  entry += "Terminal=false\nStartupNotify=false\nX-GNOME-Autostart-enabled=true\n";
  return entry;
}

Result<std::filesystem::path> autostart_folder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
    return std::filesystem::path(config) / "autostart";
  // Reached also when XDG_CONFIG_HOME is set but relative. A relative HOME is refused too, since
  // the result would depend on the working directory.
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".config" / "autostart";
  return make_error("Não foi possível achar a pasta de início automático (HOME não definido).");
}

AutostartEntry::AutostartEntry(std::filesystem::path folder, std::string name, std::string comment,
                               std::filesystem::path executable)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      comment_(std::move(comment)),
      executable_(std::move(executable)) {}

std::filesystem::path AutostartEntry::file() const { return folder_ / (name_ + ".desktop"); }

Result<void> AutostartEntry::enable() const {
  std::error_code ec;
  // A folder that already exists sets no error.
  std::filesystem::create_directories(folder_, ec);
  if (ec) return make_error("Não foi possível criar " + folder_.string() + ": " + ec.message());
  // Written in full each time, so enabling again renews the executable's path and drops a line
  // that had switched the entry off.
  return os::write_file_atomically(file(), desktop_entry(name_, comment_, executable_));
}

Result<void> AutostartEntry::disable() const {
  std::error_code ec;
  // For a missing file, remove() returns false and leaves the error code clear, so only real
  // failures are reported.
  std::filesystem::remove(file(), ec);
  if (ec) return make_error("Não foi possível remover " + file().string() + ": " + ec.message());
  return {};
}

bool AutostartEntry::is_enabled() const {
  std::ifstream in(file());
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    // enable() writes neither of these lines, so finding one means the entry was changed
    // afterwards. A file with neither counts as enabled.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

}  // namespace murvela::autostart
