#include "os/gpu_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_app.h"

namespace murvela::os {
namespace {

void add(const std::filesystem::path& folder, const std::string& name) {
  std::ofstream(folder / name).put('\0');
}

TEST(GpuDevice, AMissingOrEmptyFolderMeansNoDevice) {
  fakes::TempDir dri;
  EXPECT_FALSE(has_gpu_device(dri.path / "absent"));
  EXPECT_FALSE(has_gpu_device(dri.path));
  add(dri.path, "by-path");  // a folder of links alone names no device
  EXPECT_FALSE(has_gpu_device(dri.path));
}

TEST(GpuDevice, ACardOrARenderNodeIsADevice) {
  for (const char* name : {"card0", "renderD128"}) {
    fakes::TempDir dri;
    add(dri.path, name);
    EXPECT_TRUE(has_gpu_device(dri.path)) << name;
  }
}

}  // namespace
}  // namespace murvela::os
