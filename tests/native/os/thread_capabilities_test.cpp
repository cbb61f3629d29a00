/*
 * Tests that a capability drop made on one thread binds that thread and the threads it starts
 * afterwards, while the rest of the process keeps its real-time scheduling. The probe tries to
 * move its own thread to SCHED_FIFO and back, and it runs on short-lived threads, so the test
 * runner's thread is not touched.
 */
#include "os/thread_capabilities.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <thread>

namespace murvela::os {
namespace {

// Whether the calling thread may take the lowest real-time priority; it ends as it was.
bool may_run_real_time() {
  sched_param normal{};
  int policy = 0;
  pthread_getschedparam(pthread_self(), &policy, &normal);
  sched_param rt{};
  rt.sched_priority = sched_get_priority_min(SCHED_FIFO);
  // A refused switch leaves the old policy in place, so the restore below is needed after success
  // alone.
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) != 0) return false;
  pthread_setschedparam(pthread_self(), policy, &normal);
  return true;
}

bool on_new_thread(bool (*probe)()) {
  bool result = false;
  // The join comes before the return, so result is written before it is read.
  std::thread([&] { result = probe(); }).join();
  return result;
}

TEST(ThreadCapabilities, ThreadsStartedAfterTheDropAreRefusedRealTimeAndTheOthersAreNot) {
  if (!on_new_thread(may_run_real_time))
    GTEST_SKIP() << "this process may not use real-time scheduling at all";
  // Each flag starts as the opposite of what is expected, so an assignment that did not happen
  // fails the test.
  bool dropped = false, dropper = true, child = true, dropped_twice = false;
  std::thread([&] {
    dropped = drop_thread_nice_capability();
    dropper = may_run_real_time();
    child = on_new_thread(may_run_real_time);
    dropped_twice = drop_thread_nice_capability();  // no capability left to take
  }).join();
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(dropper);
  EXPECT_FALSE(child);
  EXPECT_TRUE(dropped_twice);
  EXPECT_TRUE(on_new_thread(may_run_real_time)) << "the drop reached the rest of the process";
}

}  // namespace
}  // namespace murvela::os
