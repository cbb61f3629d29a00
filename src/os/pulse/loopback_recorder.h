#pragma once

// The sound that chosen programs play, recorded from the PulseAudio server (PipeWire's pulse server too): one
// monitor stream per sink input, which taps that stream alone and leaves where it plays untouched, followed
// as sink inputs come and go, mixed, as 48 kHz stereo 16-bit samples. The server converts every stream to
// that format.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/result.h"

namespace murvela::os::pulse {

// Whether to record a sink input, from the id of the process that plays it (0 when it names none); asked
// once for each sink input as it appears.
using StreamFilter = std::function<bool(std::uint32_t pid)>;

class LoopbackRecorder {
 public:
  virtual ~LoopbackRecorder() = default;
  // Waits up to the timeout for sound, then appends what is ready as interleaved stereo samples; false once
  // the server is lost.
  virtual bool read(std::vector<std::int16_t>& out, std::chrono::milliseconds timeout) = 0;
};

// Connects to the server named by the environment (PULSE_SERVER, else the user's); the failure text names
// the step and gives the server library's description.
Result<std::unique_ptr<LoopbackRecorder>> open_loopback_recorder(StreamFilter filter);

}  // namespace murvela::os::pulse
