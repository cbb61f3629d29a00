#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace murvela {

// The path as UTF-8 text, with each invalid sequence replaced by U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Bytes as UTF-8 text, with each invalid sequence (also a character cut at either end) replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace murvela
