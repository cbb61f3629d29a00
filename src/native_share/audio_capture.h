#pragma once

// The shared application's sound, on the thread "native-share-audio": a window share records what the
// window's process and its descendants play, a monitor share what every process plays except this program's
// own tree (its web engine's processes among them), so the user's voice chat is not sent back into the room.
// The sound goes to the session in 10 ms chunks of 48 kHz stereo.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/result.h"
#include "native_share/channel.h"
#include "os/process.h"
#include "os/pulse/loopback_recorder.h"

namespace murvela::share {

inline constexpr std::size_t kChunkSamples = 960;  // 480 stereo frames, 10 ms
inline constexpr std::size_t kChunkChannelCapacity = 64;
inline constexpr std::chrono::milliseconds kLongestSoundWait{100};

// 10 ms of interleaved stereo (left, right, ...), 960 samples.
using AudioChunk = std::vector<std::int16_t>;

struct AudioFormat {
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
};
// Always 48000 and 2, what the stream asks the server for; or the set-up's failure text.
using AudioFormatReport = Result<AudioFormat>;
struct NoMessage {};

struct AudioCaptureParams {
  Sender<AudioFormatReport> format_tx;
  Receiver<NoMessage> stop_rx;
  std::optional<std::uint32_t> window_pid;  // none for a monitor share
  Sender<AudioChunk> chunk_tx;
};

using RecorderOpener =
    std::function<Result<std::unique_ptr<os::pulse::LoopbackRecorder>>(os::pulse::StreamFilter filter)>;

// Which processes' sound a share takes, asked of a fresh process snapshot each time.
os::pulse::StreamFilter sound_filter(std::optional<std::uint32_t> window_pid, std::uint32_t own_pid,
                                     std::function<std::vector<os::ProcessEntry>()> processes);

// Sets up, reports (48000, 2), then captures until the stop channel yields or closes, or the server is lost;
// the set-up's failure text, with nothing reported.
Result<void> capture_loopback_audio(Sender<AudioFormatReport>& format_tx, Sender<AudioChunk>& chunk_tx,
                                    Receiver<NoMessage>& stop_rx, std::optional<std::uint32_t> window_pid,
                                    const RecorderOpener& open = os::pulse::open_loopback_recorder);

// The thread's body: a set-up failure is logged as a warning and reported on the format channel.
void audio_loopback_thread(AudioCaptureParams params,
                           const RecorderOpener& open = os::pulse::open_loopback_recorder);

// Starts the thread; nobody joins it, and it ends within about 100 ms of its stop channel closing.
Result<void> start_audio_thread(AudioCaptureParams params);

}  // namespace murvela::share
