#pragma once

#include <nlohmann/json.hpp>

namespace murvela {
using Json = nlohmann::json;
}
