/*
 * Queues samples per stream and adds them up block by block; a stream has to be added before its
 * pushes count.
 */
#include "os/pulse/stream_mixer.h"

#include <algorithm>
#include <limits>

namespace murvela::os::pulse {

void StreamMixer::push(std::uint32_t stream, const std::int16_t* samples, std::size_t count) {
  auto queue = queues_.find(stream);
  if (queue == queues_.end()) return;
  queue->second.insert(queue->second.end(), samples, samples + count);
}

void StreamMixer::mix(std::vector<std::int16_t>& out) {
  while (!queues_.empty()) {
    std::size_t least = std::numeric_limits<std::size_t>::max(), most = 0;
    for (const auto& [id, queue] : queues_) {
      least = std::min(least, queue.size());
      most = std::max(most, queue.size());
    }
    // With 960 samples in one queue and none in another, nothing goes out. At 2880 and none one
    // block does, leaving 1920, and the wait resumes.
    if (least < kBlock && most < kMostAhead) return;
    std::int32_t sums[kBlock] = {};
    for (auto& [id, queue] : queues_) {
      // A short queue gives what it has and counts as silence for the rest.
      const std::size_t take = std::min(kBlock, queue.size());
      for (std::size_t i = 0; i < take; ++i) sums[i] += queue[i];
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(take));
    }
    for (const std::int32_t sum : sums)
      out.push_back(static_cast<std::int16_t>(std::clamp<std::int32_t>(sum, -32768, 32767)));
  }
}

}  // namespace murvela::os::pulse
