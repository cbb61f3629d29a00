#pragma once

#include <memory>

#include "shell/plugin.h"
#include "shell/plugins/resources/resources.h"

namespace murvela::plugins {

// "plugin:store|…": the key-value files of the data folder (store_file.h). "load" {path, autoSave?,
// defaults?} gives the page a resource id for the file; every other function takes {rid, key?, value?}.
shell::Plugin store_plugin(std::shared_ptr<ResourceTable> resources);

}  // namespace murvela::plugins
