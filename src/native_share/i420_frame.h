#pragma once

// The frames a share sends: I420 buffers, shared by reference between the capture thread, the pump and the
// video source, and the one-place slot through which the capture hands the newest frame to the pump.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace murvela::share {

// 8-bit Y, U and V planes in one block; Y rows are width bytes apart, U and V rows (width + 1) / 2. The
// pixels are left unset: a frame is always written whole before anyone reads it, and a frame's worth of
// zeros would be written and then overwritten at every capture.
class I420Buffer {
 public:
  I420Buffer(std::uint32_t width, std::uint32_t height);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t stride_y() const { return width_; }
  std::uint32_t stride_uv() const { return (width_ + 1) / 2; }
  std::uint32_t chroma_height() const { return (height_ + 1) / 2; }
  std::uint8_t* y() { return data_.get(); }
  std::uint8_t* u() { return data_.get() + std::size_t(width_) * height_; }
  std::uint8_t* v() { return u() + std::size_t(stride_uv()) * chroma_height(); }
  const std::uint8_t* y() const { return data_.get(); }
  const std::uint8_t* u() const { return data_.get() + std::size_t(width_) * height_; }
  const std::uint8_t* v() const { return u() + std::size_t(stride_uv()) * chroma_height(); }

 private:
  std::uint32_t width_;
  std::uint32_t height_;
  std::unique_ptr<std::uint8_t[]> data_;
};

using I420Ref = std::shared_ptr<const I420Buffer>;

// Holds at most the newest frame the pump has not taken yet.
class LatestFrameSlot {
 public:
  void put(I420Ref frame) {
    I420Ref replaced;
    std::lock_guard lock(mutex_);
    replaced = std::exchange(frame_, std::move(frame));
  }
  I420Ref take() {
    std::lock_guard lock(mutex_);
    return std::exchange(frame_, nullptr);
  }

 private:
  std::mutex mutex_;
  I420Ref frame_;
};

}  // namespace murvela::share
