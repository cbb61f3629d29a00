#pragma once

#include <nlohmann/json.hpp>

namespace murvela {
// Objects keep their keys in the order they were written: a record goes out with its fields as it declares
// them, and a file read and written back keeps its order.
using Json = nlohmann::ordered_json;
}  // namespace murvela
