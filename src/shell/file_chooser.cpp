/*
 * Works out the file chooser's starting folder and name filters from what the page passes, using
 * Qt's MIME database to turn media types into patterns.
 */
#include "shell/file_chooser.h"

#include <QMimeDatabase>
#include <algorithm>
#include <filesystem>

namespace murvela::shell {

std::string file_chooser_folder(const std::vector<std::string>& old_files, const std::string& home) {
  for (const auto& file : old_files) {
    const auto folder = std::filesystem::path(file).parent_path();
    std::error_code error;
    // A bare name such as "a.png" has no parent folder and is skipped; the error_code overload
    // makes a failed lookup count as no folder instead of throwing.
    if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder.string();
  }
  return home;
}

std::vector<std::string> file_chooser_patterns(const std::vector<std::string>& accepted) {
  const QMimeDatabase mime;
  std::vector<std::string> patterns;
  const auto add = [&patterns](const QStringList& globs) {
    for (const auto& glob : globs) {
      const std::string text = glob.toStdString();
      if (std::find(patterns.begin(), patterns.end(), text) == patterns.end()) patterns.push_back(text);
    }
  };
  for (const auto& type : accepted) {
    // Trimmed and lowercased, " .PNG" becomes the pattern "*.png".
    const QString name = QString::fromStdString(type).trimmed().toLower();
    if (name.startsWith('.')) {
      add({"*" + name});
    } else if (name.endsWith("/*")) {
      const QString family = name.chopped(1);
      for (const auto& known : mime.allMimeTypes())
        if (known.name().startsWith(family)) add(known.globPatterns());
    } else if (const auto known = mime.mimeTypeForName(name); known.isValid()) {
      add(known.globPatterns());
    }
  }
  return patterns;
}

}  // namespace murvela::shell
