/*
 * Checks how has_gpu_device judges a device folder and a driver's control node, using ordinary
 * files in temp folders in place of real devices.
 */
#include "os/gpu_device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_app.h"

namespace murvela::os {
namespace {

void add(const std::filesystem::path& folder, const std::string& name) {
  // One byte is written, but just the name matters to these tests.
  std::ofstream(folder / name).put('\0');
}

TEST(GpuDevice, AMissingOrEmptyFolderMeansNoDevice) {
  fakes::TempDir dri;
  const auto no_control = dri.path / "nvidiactl";
  EXPECT_FALSE(has_gpu_device(dri.path / "absent", no_control));
  EXPECT_FALSE(has_gpu_device(dri.path, no_control));
  add(dri.path, "by-path");  // a folder of links alone names no device
  EXPECT_FALSE(has_gpu_device(dri.path, no_control));
}

TEST(GpuDevice, ACardARenderNodeOrADriversControlNodeIsADevice) {
  for (const char* name : {"card0", "renderD128"}) {
    fakes::TempDir dri;
    add(dri.path, name);
    EXPECT_TRUE(has_gpu_device(dri.path, dri.path / "nvidiactl")) << name;
  }
  fakes::TempDir dev;
  add(dev.path, "nvidiactl");
  // The "dri" folder does not exist here, so the control node alone gives the answer.
  EXPECT_TRUE(has_gpu_device(dev.path / "dri", dev.path / "nvidiactl"));
}

}  // namespace
}  // namespace murvela::os
