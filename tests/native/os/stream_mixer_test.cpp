/*
 * Checks the mixer's arithmetic and its waiting rule. Samples pushed per stream are queued, and
 * mix appends finished blocks of 960 samples to the output.
 */
#include "os/pulse/stream_mixer.h"

#include <gtest/gtest.h>

namespace murvela::os::pulse {
namespace {

TEST(StreamMixer, SumsBlocksWithSaturation) {
  StreamMixer mixer;
  mixer.add(1);
  mixer.add(2);
  const std::vector<std::int16_t> loud(960, 30000), quiet(960, -30000), small(960, 5);
  mixer.push(1, loud.data(), 480);
  mixer.push(1, quiet.data(), 480);
  mixer.push(2, loud.data(), 480);
  mixer.push(2, small.data(), 480);
  std::vector<std::int16_t> out;
  mixer.mix(out);
  ASSERT_EQ(out.size(), 960u);
  // 30000 + 30000 = 60000 is clamped to 32767, while the second half gives -30000 + 5 = -29995.
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[479], 32767);
  EXPECT_EQ(out[480], -29995);
  mixer.push(1, quiet.data(), 960);
  mixer.push(2, quiet.data(), 960);
  out.clear();
  mixer.mix(out);
  EXPECT_EQ(out.back(), -32768);
}

TEST(StreamMixer, WaitsForEveryStreamUntilOneIsThirtyMillisecondsAhead) {
  StreamMixer mixer;
  mixer.add(1);
  mixer.add(2);  // plays nothing
  const std::vector<std::int16_t> tone(2880, 100);
  std::vector<std::int16_t> out;
  mixer.push(1, tone.data(), 1920);
  // 1920 samples are two blocks, still short of the three (2880) that end the wait.
  mixer.mix(out);
  EXPECT_TRUE(out.empty());
  mixer.push(1, tone.data(), 960);
  mixer.mix(out);
  ASSERT_EQ(out.size(), 960u);  // one block out, the rest waits again
  EXPECT_EQ(out[0], 100);
  mixer.remove(2);  // once the silent stream is gone, the rest flows
  mixer.mix(out);
  // The 960 samples already there plus the 1920 held back.
  EXPECT_EQ(out.size(), 2880u);
  mixer.push(2, tone.data(), 960);  // a removed stream adds nothing
  mixer.mix(out);
  EXPECT_EQ(out.size(), 2880u);
}

}  // namespace
}  // namespace murvela::os::pulse
