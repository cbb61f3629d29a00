#include "os/gpu_device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace murvela::os {
namespace {

namespace fs = std::filesystem;

class GpuDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("murvela-dri-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  void add(const std::string& name) { std::ofstream(folder_ / name).put('\0'); }
  fs::path folder_;
};

TEST_F(GpuDevice, AMissingOrEmptyFolderMeansNoDevice) {
  EXPECT_FALSE(has_gpu_device(folder_ / "absent"));
  EXPECT_FALSE(has_gpu_device(folder_));
  add("by-path");  // a folder of links alone names no device
  EXPECT_FALSE(has_gpu_device(folder_));
}

TEST_F(GpuDevice, ACardOrARenderNodeIsADevice) {
  for (const char* name : {"card0", "renderD128"}) {
    SetUp();
    add(name);
    EXPECT_TRUE(has_gpu_device(folder_)) << name;
  }
}

}  // namespace
}  // namespace murvela::os
