#pragma once

// Mixes the sound of several recorded streams into one: 10 ms blocks, summed with saturation. A block goes
// out once every stream has its share, or once one stream is 30 ms ahead, so a stream that plays nothing
// (or lags) holds the others back by no more than that.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace murvela::os::pulse {

class StreamMixer {
 public:
  static constexpr std::size_t kBlock = 960;       // 10 ms of 48 kHz stereo
  static constexpr std::size_t kMostAhead = 2880;  // 30 ms

  void add(std::uint32_t stream) { queues_[stream]; }
  void remove(std::uint32_t stream) { queues_.erase(stream); }
  void push(std::uint32_t stream, const std::int16_t* samples, std::size_t count);
  // Appends every block that is ready.
  void mix(std::vector<std::int16_t>& out);

 private:
  std::map<std::uint32_t, std::deque<std::int16_t>> queues_;
};

}  // namespace murvela::os::pulse
