/*
 * Lets native code that needs an application handle run in a plain test. Work for the main thread
 * runs at once on the caller's thread, while spawned work gets a thread of its own that join_tasks
 * waits for. A test sets root, adds the windows and states its code looks up, runs the code, joins
 * the tasks and then reads emitted and exit_code. One mutex guards the recorded events and the
 * thread list.
 */
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app_context.h"
#include "shell/app_handle.h"

namespace murvela::fakes {

// An application handle without Qt: folders in a temp dir, tasks on real threads, events recorded.
class FakeApp : public shell::AppHandle {
 public:
  FakeApp() : context_(config::build_app_context(config::EmbeddedAssets(config::AssetTable{}))) {}
  // Joins before the members go away: a running task may still use them, and destroying a joinable
  // std::thread ends the process.
  ~FakeApp() override { join_tasks(); }

  const config::AppContext& context() const override { return context_; }
  shell::Window* window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second;
  }
  std::vector<shell::Window*> windows() override {
    std::vector<shell::Window*> out;
    for (auto& [label, w] : windows_) out.push_back(w);
    return out;
  }
  Result<shell::Window*> create_window(const shell::WindowRecord&) override {
    return make_error("no windows in the fake");
  }
  Result<void> emit_event(std::string_view event, const Json& payload) override {
    std::lock_guard lock(mutex_);
    emitted.emplace_back(std::string(event), payload);
    return {};
  }
  // The target label is dropped, so a test sees what was sent but not to which window.
  Result<void> emit_event_to(std::string_view, std::string_view event, const Json& payload) override {
    return emit_event(event, payload);
  }
  // The listener is not kept, so emitted events reach no native listener.
  std::uint64_t listen(std::string_view, NativeListener) override { return 0; }
  void unlisten(std::uint64_t) override {}
  void run_on_main_thread(std::function<void()> work) override { work(); }
  // The delay is ignored and the work is done when this returns.
  void run_on_main_thread_after(std::chrono::milliseconds, std::function<void()> work) override { work(); }
  void spawn(std::function<void()> work) override {
    std::lock_guard lock(mutex_);
    tasks_.emplace_back(std::move(work));
  }
  void join_tasks() {
    std::vector<std::thread> tasks;
    {
      // The list is swapped out under the lock but joined without it, because a task that emits an
      // event needs the same mutex to finish.
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& t : tasks) t.join();
  }
  Result<std::filesystem::path> app_data_dir() const override { return root / "data"; }
  Result<std::filesystem::path> app_config_dir() const override { return root / "config"; }
  Result<std::filesystem::path> app_log_dir() const override { return root / "data" / "logs"; }
  void exit(int code) override { exit_code = code; }

  void add_state(std::type_index type, std::shared_ptr<void> state) { states_[type] = std::move(state); }
  // Keeps a bare pointer under the window's label; the window must outlive its use here, and a
  // second one with the same label replaces the first.
  void add_window(shell::Window* w) { windows_[w->label()] = w; }

  std::filesystem::path root;
  int exit_code = -1;
  // Written under the mutex but read directly by tests, so call join_tasks first when tasks may
  // emit.
  std::vector<std::pair<std::string, Json>> emitted;

 protected:
  std::shared_ptr<void> find_state(std::type_index type) const override {
    auto it = states_.find(type);
    return it == states_.end() ? nullptr : it->second;
  }

 private:
  config::AppContext context_;
  std::map<std::string, shell::Window*> windows_;
  std::map<std::type_index, std::shared_ptr<void>> states_;
  std::mutex mutex_;
  std::vector<std::thread> tasks_;
};

// A fresh temp folder, removed at the end.
struct TempDir {
  TempDir() {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/murvela-test-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

}  // namespace murvela::fakes
