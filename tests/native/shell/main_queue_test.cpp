/*
 * Drives the main queue with a hand-cranked loop, so each test decides when main-thread work runs.
 * Posted work passes through the queue, which puts a runner into the fake loop; turn() then
 * executes one runner. Background tasks block on their answer until their turn comes or the queue
 * closes. The loop's list is shared between threads and guarded by a mutex.
 */
#include "shell/main_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <vector>

#include "fake_app.h"
#include "shell/main_thread.h"

namespace murvela::shell {
namespace {

using namespace std::chrono_literals;

// The main loop stands still until the test turns it; work reaches it only through the queue.
class QueuedApp : public fakes::FakeApp {
 public:
  void run_on_main_thread(std::function<void()> work) override { queue.post(std::move(work)); }

  std::size_t waiting() {
    std::lock_guard lock(mutex_);
    return loop_.size();
  }
  // Runs the oldest entry and needs at least one waiting, since front() on an empty list is
  // undefined.
  void turn() {
    std::function<void()> next;
    {
      std::lock_guard lock(mutex_);
      next = std::move(loop_.front());
      loop_.erase(loop_.begin());
    }
    // Called after the lock is released, because work that posts again would lock the same mutex.
    next();
  }

  MainQueue queue{[this](std::function<void()> run) {
    std::lock_guard lock(mutex_);
    loop_.push_back(std::move(run));
  }};

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> loop_;
};

std::future<Result<int>> task_waiting_for_main(QueuedApp& app, int value) {
  // The async policy forces a real thread; a deferred task would not start until get(), and
  // wait_for_posts would time out.
  return std::async(std::launch::async, [&app, value] {
    return on_main_thread_and_wait(app, [value] { return Result<int>(value); });
  });
}

void wait_for_posts(QueuedApp& app, std::size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (app.waiting() < count && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(app.waiting(), count);
}

TEST(MainQueue, RunsPostedWorkInOrderOnTheMainThreadsTurns) {
  QueuedApp app;
  std::vector<int> ran;
  for (int i = 0; i < 3; ++i) app.queue.post([&ran, i] { ran.push_back(i); });
  for (int i = 0; i < 3; ++i) app.turn();
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

  auto answer = task_waiting_for_main(app, 7);
  wait_for_posts(app, 1);
  app.turn();
  ASSERT_EQ(answer.wait_for(30s), std::future_status::ready);
  EXPECT_EQ(*answer.get(), 7);
}

TEST(MainQueue, LetsEveryWaitingTaskGoWhenTheLoopHasLeft) {
  QueuedApp app;
  std::vector<std::future<Result<int>>> answers;
  for (int i = 0; i < 16; ++i) answers.push_back(task_waiting_for_main(app, i));
  // All 16 tasks must be queued before close(), so that it has blocked waiters to release.
  wait_for_posts(app, 16);
  app.queue.close();
  for (auto& answer : answers) {
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "a task still waits for the main thread";
    EXPECT_EQ(answer.get().error(), "O programa está fechando.");
  }
  // A turn that still comes runs nothing, and later work is refused at once.
  while (app.waiting() > 0) app.turn();
  auto late = task_waiting_for_main(app, 1);
  ASSERT_EQ(late.wait_for(30s), std::future_status::ready);
  EXPECT_FALSE(late.get().ok());
  // The late task got its error without adding an entry to the loop.
  EXPECT_EQ(app.waiting(), 0u);
}

}  // namespace
}  // namespace murvela::shell
