#pragma once

#include <filesystem>

namespace murvela::os {

// Whether the kernel offers a graphics device (a DRM card or render node). Without one, OpenGL can only be
// Mesa's software rasteriser.
bool has_gpu_device(const std::filesystem::path& dri_folder = "/dev/dri");

}  // namespace murvela::os
