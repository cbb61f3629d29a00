#include "native_share/room/library_cores.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <array>

#include "native_share/room/library_encoding.h"
#include "native_share/share_commands.h"

using namespace murvela::share;

namespace {

long usable_here() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

TEST(LibraryCores, TheCountIsTheUsableCoresAtMostEight) {
  const std::array<std::array<long, 3>, 7> rows{{
      {15, 15, 8},  // the machine of the measurements: WebRTC would give 8 threads from 1920x1080 up
      {15, 4, 4},   // under taskset: the cores it may run on, not the machine's
      {32, 32, 8},
      {6, 6, 6},
      {4, 0, 4},  // affinity unknown: the online count
      {2, 2, 2},
      {0, 0, 1},
  }};
  for (const auto& [online, usable, shown] : rows)
    EXPECT_EQ(room::cores_shown_to_library(online, usable), shown) << online << " online, " << usable;
}

// A share of the full picture keeps the source's size on every machine, and the library's encoder for it
// gets at most 3 threads, never more than the cores it may use.
TEST(LibraryCores, TheFullPictureKeepsItsSizeAndFewEncoderThreadsOnAnyMachine) {
  const std::array<std::array<std::uint32_t, 2>, 6> sources{
      {{1280, 720}, {1918, 1078}, {1920, 1080}, {2560, 1440}, {3440, 1440}, {3840, 2160}}};
  const std::array<std::array<long, 2>, 7> machines{
      {{2, 2}, {4, 4}, {15, 4}, {8, 8}, {15, 15}, {32, 32}, {64, 6}}};
  EXPECT_EQ(room::library_vp8_threads(1920, 1080, 15), 8u);  // what the library picks when it counts alone
  for (const auto& [w, h] : sources)
    for (const auto& [online, usable] : machines) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(online) + "/" +
                   std::to_string(usable));
      for (const auto& size : {output_size(w, h, 0, 0), output_size(w, h, w, h)}) {
        EXPECT_EQ(size.output_width, w);
        EXPECT_EQ(size.output_height, h);
        const unsigned threads = room::library_vp8_threads(size.output_width, size.output_height,
                                                           room::cores_shown_to_library(online, usable));
        EXPECT_LE(threads, 3u);
        EXPECT_LE(long(threads), usable);
      }
    }
}

void marker() {}

TEST(LibraryCores, OnlyTheLibrarysOwnCallsAreAnswered) {
  // The executable exports its sysconf, so a library loaded later binds to it ahead of the C library's.
  EXPECT_EQ(dlsym(RTLD_DEFAULT, "sysconf"), reinterpret_cast<void*>(&sysconf));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  const long page = sysconf(_SC_PAGESIZE);
  ASSERT_GT(online, 0);
  // This executable stands in for the library.
  room::answer_core_count_for(room::loaded_object_base(reinterpret_cast<const void*>(&marker)));
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), room::cores_shown_to_library(online, usable_here()));
  EXPECT_EQ(sysconf(_SC_PAGESIZE), page);
  room::answer_core_count_for(nullptr);
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), online);
}

}  // namespace
