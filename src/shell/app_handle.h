#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "base/window_record.h"
#include "shell/window.h"

namespace murvela::config {
struct AppContext;
}

namespace murvela::shell {

// The running application as command bodies and plugins reach it. Methods marked "any thread" may be called
// from tasks and other threads; the rest belong to the main thread.
class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual const config::AppContext& context() const = 0;

  // ---- windows (main thread) ----
  virtual Window* window(std::string_view label) = 0;
  virtual std::vector<Window*> windows() = 0;
  // Builds a window and its page from a record; an existing label is an error.
  virtual Result<Window*> create_window(const WindowRecord& record) = 0;

  // ---- events (any thread) ----
  // Sends an event to every window's page listeners of that name, then to the native listeners. The name may
  // hold only letters, digits, "-", "/", ":" and "_".
  virtual Result<void> emit_event(std::string_view event, const Json& payload) = 0;
  // Sends an event to one window's page listeners, then to the native listeners.
  virtual Result<void> emit_event_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  using NativeListener = std::function<void(const Json& payload)>;
  // Native listeners run on the main thread. Returns an id for unlisten.
  virtual std::uint64_t listen(std::string_view event, NativeListener listener) = 0;
  virtual void unlisten(std::uint64_t id) = 0;

  // ---- threads (any thread) ----
  virtual void run_on_main_thread(std::function<void()> work) = 0;
  // Runs work on the main thread once the delay has passed; nothing waits meanwhile.
  virtual void run_on_main_thread_after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // Runs work on the async runtime's worker threads.
  virtual void spawn(std::function<void()> work) = 0;

  // ---- folders of the app, named after its identifier (any thread) ----
  virtual Result<std::filesystem::path> app_data_dir() const = 0;
  virtual Result<std::filesystem::path> app_config_dir() const = 0;
  virtual Result<std::filesystem::path> app_log_dir() const = 0;

  // Ends the event loop; the process exits with the code (any thread).
  virtual void exit(int code) = 0;

  // ---- managed state (any thread; registered before the app is built) ----
  template <typename T>
  std::shared_ptr<T> state() const {
    return std::static_pointer_cast<T>(find_state(std::type_index(typeid(T))));
  }

 protected:
  virtual std::shared_ptr<void> find_state(std::type_index type) const = 0;
};

}  // namespace murvela::shell
