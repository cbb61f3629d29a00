#pragma once

// Without a graphics device, OpenGL is Mesa's software rasteriser, while the engine composites in software
// anyway. The shell then shows the engine's frames through Qt's software scene graph and keeps Qt's OpenGL
// integration off, so the rasteriser is never brought up: that costs about a quarter of a second at every
// start and some 30 MiB, for nothing drawn through it.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace murvela::shell {

// The variables to set before Qt starts; one the user has set already stays as it is.
std::vector<std::pair<std::string, std::string>> software_graphics_env(
    bool has_gpu, const std::function<const char*(const char*)>& lookup);

// The notices Qt and the engine print once when OpenGL is off; with it turned off on purpose they say
// nothing.
bool is_opengl_off_notice(std::string_view message);

// Sets those variables without a graphics device, and then keeps the notices out of the output.
void use_software_graphics_without_gpu();

// Whether the program found no graphics device when it started: the engine then composites in software, where
// it does not draw backdrop blurs. The pages are told so and give their glass a solid fill.
bool draws_without_gpu();

// Once the application object exists Qt has read its OpenGL setting; the programs the shell starts (a browser
// for a link, say) get the user's own environment back.
void forget_opengl_setting();

}  // namespace murvela::shell
