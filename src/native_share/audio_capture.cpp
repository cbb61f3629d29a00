/*
 * Records the computer's sound for a share session and sends it on in chunks of fixed size.
 * start_audio_thread moves the channel ends into a detached thread, which opens a recorder with a
 * filter by process, reports the format and then reads until told to stop. A recorder that cannot
 * be opened is reported on the format channel, so the listener there gets either a format or an
 * error.
 */
#include "native_share/audio_capture.h"

#include <map>
#include <thread>

#include "base/log.h"
#include "native_share/share_commands.h"
#include "native_share/thread_name.h"

namespace murvela::share {
namespace {

// Whether `ancestor` is the process itself or among its ancestors.
bool in_tree_of(std::uint32_t pid, std::uint32_t ancestor, const std::vector<os::ProcessEntry>& processes) {
  std::map<std::uint32_t, std::uint32_t> parents;
  for (const auto& p : processes)
    if (p.parent) parents.emplace(p.pid, *p.parent);
  // Bounded, in case a snapshot taken while processes come and go holds a loop.
  for (std::size_t depth = 0; depth < processes.size() + 1; ++depth) {
    if (pid == ancestor) return true;
    const auto parent = parents.find(pid);
    if (parent == parents.end()) return false;
    pid = parent->second;
  }
  return false;
}

}  // namespace

// With a window, only sound from its process tree passes, and pid 0 is refused. Without one,
// everything passes except this program's own tree, so a call's voices are not sent back into it.
// The snapshot is taken anew for each question, so processes started later are judged correctly.
os::pulse::StreamFilter sound_filter(std::optional<std::uint32_t> window_pid, std::uint32_t own_pid,
                                     std::function<std::vector<os::ProcessEntry>()> processes) {
  if (window_pid)
    return [target = *window_pid, processes](std::uint32_t pid) {
      return pid != 0 && in_tree_of(pid, target, processes());
    };
  return
      [own_pid, processes](std::uint32_t pid) { return pid == 0 || !in_tree_of(pid, own_pid, processes()); };
}

Result<void> capture_loopback_audio(Sender<AudioFormatReport>& format_tx, Sender<AudioChunk>& chunk_tx,
                                    Receiver<NoMessage>& stop_rx, std::optional<std::uint32_t> window_pid,
                                    const RecorderOpener& open) {
  auto recorder = open(sound_filter(window_pid, os::own_pid(), [] { return os::process_snapshot(); }));
  if (!recorder) return recorder.take_error();
  (void)format_tx.try_send(AudioFormat{48000, 2});  // a session that stopped listening misses nothing

  std::vector<std::int16_t> pending;
  while (true) {
    std::optional<NoMessage> message;
    // A stop message and a closed channel both end the loop; only an empty channel lets it go on.
    if (stop_rx.try_receive(message) != Received::empty) break;
    if (!(*recorder)->read(pending, kLongestSoundWait)) break;
    std::size_t at = 0;
    // Were a chunk 1000 samples, 2500 pending ones would give two chunks and leave 500 for the
    // next round. A chunk the channel does not take is dropped, so a slow listener cannot block
    // the recording.
    for (; pending.size() - at >= kChunkSamples; at += kChunkSamples)
      (void)chunk_tx.try_send(AudioChunk(pending.begin() + static_cast<std::ptrdiff_t>(at),
                                         pending.begin() + static_cast<std::ptrdiff_t>(at + kChunkSamples)));
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return {};
}

void audio_loopback_thread(AudioCaptureParams params, const RecorderOpener& open) {
  auto captured =
      capture_loopback_audio(params.format_tx, params.chunk_tx, params.stop_rx, params.window_pid, open);
  if (!captured) {
    log::warn(kLogTarget, "loopback de áudio indisponível: " + captured.error());
    (void)params.format_tx.try_send(captured.take_error());
  }
}

Result<void> start_audio_thread(AudioCaptureParams params) {
  // Starting a thread can throw when the system has no room for one; callers get that as an error
  // result.
  try {
    std::thread([p = std::move(params)]() mutable {
      name_this_thread("native-share-audio");
      audio_loopback_thread(std::move(p));
    }).detach();
  } catch (const std::system_error& error) {
    return make_error(error.what());
  }
  return {};
}

}  // namespace murvela::share
