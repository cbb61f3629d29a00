#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/plugin.h"
#include "shell/plugins/resources/resources.h"

namespace murvela::plugins {

// An image a page handed over (the taskbar overlay icon), 8-bit RGBA rows top to bottom.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// "plugin:image|new" {rgba: list of bytes, width, height} → resource id.
shell::Plugin image_plugin(std::shared_ptr<ResourceTable> table);

}  // namespace murvela::plugins
