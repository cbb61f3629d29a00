#pragma once

#include <filesystem>

namespace murvela::os {

// Whether the kernel offers a graphics device (a DRM card or render node, or the control node of a driver
// that offers none of those). Without one, OpenGL can only be Mesa's software rasteriser.
bool has_gpu_device(const std::filesystem::path& dri_folder = "/dev/dri",
                    const std::filesystem::path& nvidia_control = "/dev/nvidiactl");

}  // namespace murvela::os
