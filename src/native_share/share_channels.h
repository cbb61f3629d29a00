#pragma once

// The two channels between the start command and a running share: the share's one start result, and the
// latest-value channel of one boolean through which a share is told to stop.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/result.h"
#include "native_share/room/waker.h"

namespace murvela::share {

// Success, or the text the page's start call is rejected with.
using ShareStartResult = Result<void>;

namespace detail {
struct StartResultChannel {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<ShareStartResult> result;
  bool sender_alive = true;
};
struct StopChannel {
  std::mutex mutex;
  std::condition_variable changed;
  bool value = false;
  std::uint64_t version = 0;
  bool sender_alive = true;
  bool receiver_alive = true;
  std::shared_ptr<room::Waker> waker;  // told of every change
};
}  // namespace detail

class StartResultSender {
 public:
  explicit StartResultSender(std::shared_ptr<detail::StartResultChannel> channel)
      : channel_(std::move(channel)) {}
  StartResultSender(StartResultSender&&) = default;
  StartResultSender& operator=(StartResultSender&&) = delete;
  ~StartResultSender() { close(); }

  // Only the first result counts; one sent after the receiver gave up reaches nobody.
  void send(ShareStartResult result) {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    if (!channel_->result) channel_->result = std::move(result);
    channel_->changed.notify_all();
  }

 private:
  void close() {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    channel_->sender_alive = false;
    channel_->changed.notify_all();
  }
  std::shared_ptr<detail::StartResultChannel> channel_;
};

class StartResultReceiver {
 public:
  explicit StartResultReceiver(std::shared_ptr<detail::StartResultChannel> channel)
      : channel_(std::move(channel)) {}

  // The result, or none when the time ran out or the sender went without sending.
  std::optional<ShareStartResult> wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(channel_->mutex);
    channel_->changed.wait_for(lock, timeout, [&] { return channel_->result || !channel_->sender_alive; });
    return std::move(channel_->result);
  }

 private:
  std::shared_ptr<detail::StartResultChannel> channel_;
};

inline std::pair<StartResultSender, StartResultReceiver> start_result_channel() {
  auto channel = std::make_shared<detail::StartResultChannel>();
  return {StartResultSender(channel), StartResultReceiver(channel)};
}

// The sending half: sending true asks the share to stop, dropping it closes the channel.
class ShareStopHandle {
 public:
  explicit ShareStopHandle(std::shared_ptr<detail::StopChannel> channel) : channel_(std::move(channel)) {}
  ShareStopHandle(ShareStopHandle&&) = default;
  ShareStopHandle& operator=(ShareStopHandle&& other) {
    close();
    channel_ = std::move(other.channel_);
    return *this;
  }
  ~ShareStopHandle() { close(); }

  // False when the share's receiving half is gone.
  bool send(bool value) {
    std::lock_guard lock(channel_->mutex);
    if (!channel_->receiver_alive) return false;
    channel_->value = value;
    ++channel_->version;
    channel_->changed.notify_all();
    if (channel_->waker) channel_->waker->wake();
    return true;
  }
  // Whether the share that holds the receiving half still runs.
  bool has_receiver() const {
    std::lock_guard lock(channel_->mutex);
    return channel_->receiver_alive;
  }

 private:
  void close() {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    channel_->sender_alive = false;
    channel_->changed.notify_all();
    if (channel_->waker) channel_->waker->wake();
  }
  std::shared_ptr<detail::StopChannel> channel_;
};

class ShareStopReceiver {
 public:
  explicit ShareStopReceiver(std::shared_ptr<detail::StopChannel> channel) : channel_(std::move(channel)) {}
  ShareStopReceiver(ShareStopReceiver&&) = default;
  ShareStopReceiver& operator=(ShareStopReceiver&&) = delete;
  ~ShareStopReceiver() {
    if (!channel_) return;
    std::lock_guard lock(channel_->mutex);
    channel_->receiver_alive = false;
  }

  enum class Seen { changed, closed, timed_out };
  // Waits for a value this receiver has not seen yet, or for the sending half to go.
  Seen wait_changed(std::chrono::milliseconds timeout = std::chrono::hours(24 * 365)) {
    std::unique_lock lock(channel_->mutex);
    const bool woke = channel_->changed.wait_for(
        lock, timeout, [&] { return channel_->version != seen_ || !channel_->sender_alive; });
    if (channel_->version != seen_) {
      seen_ = channel_->version;
      return Seen::changed;
    }
    return woke ? Seen::closed : Seen::timed_out;
  }
  bool value() const {
    std::lock_guard lock(channel_->mutex);
    return channel_->value;
  }
  // Without waiting: a value not seen yet, the sending half gone, or nothing new.
  std::optional<Seen> poll() {
    std::lock_guard lock(channel_->mutex);
    if (channel_->version != seen_) {
      seen_ = channel_->version;
      return Seen::changed;
    }
    if (!channel_->sender_alive) return Seen::closed;
    return std::nullopt;
  }
  void set_waker(std::shared_ptr<room::Waker> waker) {
    std::lock_guard lock(channel_->mutex);
    channel_->waker = std::move(waker);
  }

 private:
  std::shared_ptr<detail::StopChannel> channel_;
  std::uint64_t seen_ = 0;
};

inline std::pair<ShareStopHandle, ShareStopReceiver> stop_channel() {
  auto channel = std::make_shared<detail::StopChannel>();
  return {ShareStopHandle(channel), ShareStopReceiver(channel)};
}

// The running share's stop handle, behind its lock. Managed by the shell from start-up on; only the two share
// commands touch it, and the lock is held only to test, store or take the handle.
struct NativeShareState {
  std::mutex lock;
  std::optional<ShareStopHandle> stop_handle;
};

}  // namespace murvela::share
