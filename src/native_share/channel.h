#pragma once

// A channel between two threads, one sending and one receiving end, bounded or not. Dropping an end closes
// it for the other: the receiver sees the channel closed once it is empty, the sender's offers fail.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "native_share/room/waker.h"

namespace murvela::share {

namespace detail {
template <typename T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<T> queue;
  std::size_t capacity = 0;  // 0: unbounded
  bool sender_alive = true;
  bool receiver_alive = true;
  std::shared_ptr<room::Waker> waker;  // told of every value and of the sender's end
};
}  // namespace detail

template <typename T>
class Sender {
 public:
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Sender(Sender&&) noexcept = default;
  Sender& operator=(Sender&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~Sender() { close(); }

  // Never waits: false when the channel is full or its receiver is gone, and the value is dropped.
  bool try_send(T value) {
    std::shared_ptr<room::Waker> waker;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      if (state_->capacity != 0 && state_->queue.size() >= state_->capacity) return false;
      state_->queue.push_back(std::move(value));
      state_->changed.notify_all();
      waker = state_->waker;
    }
    if (waker) waker->wake();
    return true;
  }

 private:
  void close() {
    if (!state_) return;
    std::shared_ptr<room::Waker> waker;
    {
      std::lock_guard lock(state_->mutex);
      state_->sender_alive = false;
      state_->changed.notify_all();
      waker = state_->waker;
    }
    if (waker) waker->wake();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

enum class Received { value, empty, closed };

template <typename T>
class Receiver {
 public:
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    close();
    state_ = std::move(other.state_);
    return *this;
  }
  ~Receiver() { close(); }

  // Without waiting: a value, or whether the channel is just empty or closed for good.
  Received try_receive(std::optional<T>& out) { return receive_for(out, std::chrono::milliseconds(0)); }

  // Waits up to the timeout for a value.
  Received receive_for(std::optional<T>& out, std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->changed.wait_for(lock, timeout, [&] { return !state_->queue.empty() || !state_->sender_alive; });
    if (!state_->queue.empty()) {
      out.emplace(std::move(state_->queue.front()));
      state_->queue.pop_front();
      return Received::value;
    }
    return state_->sender_alive ? Received::empty : Received::closed;
  }

  // For a receiver that waits on several sources at once: the waker hears of every value and of the end.
  void set_waker(std::shared_ptr<room::Waker> waker) {
    std::lock_guard lock(state_->mutex);
    state_->waker = std::move(waker);
  }

 private:
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    state_->queue.clear();
  }
  std::shared_ptr<detail::ChannelState<T>> state_;
};

// capacity 0: unbounded.
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity = 0) {
  auto state = std::make_shared<detail::ChannelState<T>>();
  state->capacity = capacity;
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace murvela::share
