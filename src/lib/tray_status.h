#pragma once

#include <string>
#include <string_view>

namespace murvela::lib {

inline constexpr std::string_view kTrayIconId = "main";

// The tray's tooltip for the status the page sends: "muted", "connected", anything else reads as idle.
std::string tray_tooltip(std::string_view status);

}  // namespace murvela::lib
