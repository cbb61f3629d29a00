#pragma once

// One running copy per user session. The first copy listens on a local socket in XDG_RUNTIME_DIR (else the
// temp folder, with the user id in its name); a later copy sends it its arguments and working folder and ends
// with code 0, and the first copy runs the callback on its main thread.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/plugin.h"

namespace murvela::shell {

using SecondInstanceCallback = std::function<void(AppHandle& app, const std::vector<std::string>& arguments,
                                                  const std::string& working_folder)>;

// Where the running copy listens for later ones.
std::filesystem::path single_instance_socket_path(const std::string& identifier);

Plugin single_instance_plugin(SecondInstanceCallback callback);

}  // namespace murvela::shell
