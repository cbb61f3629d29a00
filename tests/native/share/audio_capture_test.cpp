/*
 * Drives the audio capture without a sound server, by handing it an opener that returns a scripted
 * recorder. The recorder numbers its samples, so the chunks on the far side of the channel show
 * whether anything was lost, reordered or dropped. Both channel ends stay with the test, which can
 * empty or close one at a chosen read. The last tests cover the failure report with its log line,
 * and the filter that decides which processes are heard.
 */
#include "native_share/audio_capture.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>

#include "base/log.h"
#include "fake_app.h"

namespace murvela::share {
namespace {

// Hands out one scripted packet per read; a packet of -1 samples is a lost server.
class ScriptedRecorder : public os::pulse::LoopbackRecorder {
 public:
  // The callback gets the number of reads so far, while the capture is still inside read, which
  // lets a test act between two packets on the same thread.
  explicit ScriptedRecorder(std::deque<int> packets, std::function<void(int)> after_read = nullptr)
      : packets_(std::move(packets)), after_read_(std::move(after_read)) {}
  // Once the script is empty, reads succeed without samples, so such a capture ends through its
  // stop channel. A -1 packet returns false at once and skips the callback.
  bool read(std::vector<std::int16_t>& out, std::chrono::milliseconds) override {
    ++reads_;
    if (!packets_.empty()) {
      const int n = packets_.front();
      packets_.pop_front();
      if (n < 0) return false;
      // Numbering runs on across packets and wraps past 32767, so expected values are cast to 16
      // bits as well: sample 69 * 960 = 66240 reads 704.
      for (int i = 0; i < n; ++i) out.push_back(next_++);
    }
    if (after_read_) after_read_(reads_);
    return true;
  }

 private:
  std::deque<int> packets_;
  std::function<void(int)> after_read_;
  int reads_ = 0;
  std::int16_t next_ = 0;
};

// Each end sits in an optional, so a test can close it with reset or move it into the capture.
struct Channels {
  Channels() {
    std::tie(format_tx, format_rx) = make_channel<AudioFormatReport>();
    std::tie(stop_tx, stop_rx) = make_channel<NoMessage>();
    std::tie(chunk_tx, chunk_rx) = make_channel<AudioChunk>(kChunkChannelCapacity);
  }
  std::optional<Sender<AudioFormatReport>> format_tx;
  std::optional<Receiver<AudioFormatReport>> format_rx;
  std::optional<Sender<NoMessage>> stop_tx;
  std::optional<Receiver<NoMessage>> stop_rx;
  std::optional<Sender<AudioChunk>> chunk_tx;
  std::optional<Receiver<AudioChunk>> chunk_rx;
  // Takes what is queued without waiting; the order is that of sending.
  std::vector<AudioChunk> drain() {
    std::vector<AudioChunk> out;
    for (std::optional<AudioChunk> c; chunk_rx->try_receive(c) == Received::value; c.reset())
      out.push_back(*c);
    return out;
  }
};

RecorderOpener opener(std::unique_ptr<os::pulse::LoopbackRecorder> recorder) {
  // The returned callable must be copyable and a unique_ptr is not, so the recorder is held
  // through a shared pointer. It is moved out on the first call; a second call would return null.
  auto shared = std::make_shared<std::unique_ptr<os::pulse::LoopbackRecorder>>(std::move(recorder));
  return [shared](os::pulse::StreamFilter) -> Result<std::unique_ptr<os::pulse::LoopbackRecorder>> {
    return std::move(*shared);
  };
}

TEST(AudioCapture, RegroupsPacketsIntoChunksOf960SamplesAndReportsTheFormatFirst) {
  Channels ch;
  // 500 + 500 samples: one chunk, 40 left; then 1920 at once: two more, 40 still left; then the server goes.
  auto recorder = std::make_unique<ScriptedRecorder>(std::deque<int>{500, 500, 1920, -1});
  const auto result =
      capture_loopback_audio(*ch.format_tx, *ch.chunk_tx, *ch.stop_rx, 42, opener(std::move(recorder)));
  EXPECT_TRUE(result.ok());  // a lost server ends the capture quietly
  std::optional<AudioFormatReport> report;
  // The capture has already returned on this thread, so whatever it sent is waiting and no timeout
  // is needed.
  ASSERT_EQ(ch.format_rx->try_receive(report), Received::value);
  ASSERT_TRUE(report->ok());
  EXPECT_EQ((*report)->sample_rate, 48000u);
  EXPECT_EQ((*report)->channels, 2u);
  const auto chunks = ch.drain();
  // 2920 samples make three full chunks. The last 40 are not sent as a short one.
  ASSERT_EQ(chunks.size(), 3u);
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    ASSERT_EQ(chunks[c].size(), 960u);
    EXPECT_EQ(chunks[c].front(), static_cast<std::int16_t>(c * 960));  // in order, nothing lost between
  }
}

TEST(AudioCapture, AFullChannelDropsNewChunksUntilTheSessionTakesOne) {
  Channels ch;
  // With the packet added below there are 71, each exactly one chunk, numbered 0 to 70.
  std::deque<int> packets(70, 960);
  packets.push_back(960);
  std::optional<AudioChunk> taken;
  auto recorder = std::make_unique<ScriptedRecorder>(std::move(packets), [&](int reads) {
    // The 70th read delivers chunk 69, which has not been sent yet, so taking chunk 0 here frees a
    // place just in time for it.
    if (reads == 70) {
      ASSERT_EQ(ch.chunk_rx->try_receive(taken), Received::value);
    }
    // Dropping the sender closes the stop channel. Without this the recorder would return empty
    // reads forever.
    if (reads == 71) ch.stop_tx.reset();
  });
  ASSERT_TRUE(capture_loopback_audio(*ch.format_tx, *ch.chunk_tx, *ch.stop_rx, std::nullopt,
                                     opener(std::move(recorder)))
                  .ok());
  EXPECT_EQ(taken->front(), 0);
  const auto chunks = ch.drain();
  // Chunks 0 to 63 filled the channel and chunk 0 was taken, which leaves 1 to 63 and then 69.
  ASSERT_EQ(chunks.size(), 64u);
  EXPECT_EQ(chunks[62].front(), static_cast<std::int16_t>(63 * 960));
  // Chunks 64 to 68 found the channel full; 69 came after the take and found a place, 70 found it full again.
  EXPECT_EQ(chunks[63].front(), static_cast<std::int16_t>(69 * 960));
}

TEST(AudioCapture, ASetUpFailureIsAWarningAndTheReport) {
  fakes::TempDir dir;
  ASSERT_TRUE(log::start({dir.path, "murvela", "log", log::Level::info, 5'000'000, false}).ok());
  Channels ch;
  // The thread's ends are moved out of the fixture, so they close when the thread function is done
  // with them.
  AudioCaptureParams params{std::move(*ch.format_tx), std::move(*ch.stop_rx), std::nullopt,
                            std::move(*ch.chunk_tx)};
  audio_loopback_thread(std::move(params),
                        [](os::pulse::StreamFilter) -> Result<std::unique_ptr<os::pulse::LoopbackRecorder>> {
                          return make_error("conexão com o servidor de áudio: Connection refused");
                        });
  // Stopped before the file is read, so that the warning has reached it.
  log::stop();
  std::optional<AudioFormatReport> report;
  ASSERT_EQ(ch.format_rx->try_receive(report), Received::value);
  ASSERT_FALSE(report->ok());
  EXPECT_EQ(report->error(), "conexão com o servidor de áudio: Connection refused");
  std::optional<AudioFormatReport> more;
  EXPECT_EQ(ch.format_rx->try_receive(more), Received::closed);  // the thread let go of its channels
  std::ifstream in(dir.path / "murvela.log");
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  EXPECT_NE(text.find("[WARN][native-share] loopback de áudio indisponível: conexão com o "
                      "servidor de áudio: Connection refused"),
            std::string::npos);
}

TEST(AudioCapture, WindowShareTakesTheProcessTreeMonitorShareAllButOurs) {
  // 1 -> 100 (this program) -> 101 (its web engine) -> 102; 1 -> 200 (the window's) -> 201 -> 202; 1 -> 300.
  const auto processes = [] {
    std::vector<os::ProcessEntry> list;
    for (const auto& [pid, parent] : std::initializer_list<std::pair<std::uint32_t, std::uint32_t>>{
             {1, 0}, {100, 1}, {101, 100}, {102, 101}, {200, 1}, {201, 200}, {202, 201}, {300, 1}})
      list.push_back({pid, parent ? std::optional<std::uint32_t>(parent) : std::nullopt, "p", {}});
    return list;
  };
  // The arguments are the shared window's process, this program's own process and the source of
  // the process list.
  const auto window = sound_filter(200, 100, processes);
  const auto monitor = sound_filter(std::nullopt, 100, processes);
  // Process id, then whether a window share and a monitor share should hear it. Ids 0 and 999 are
  // not in the list: a window share leaves them out, a monitor share takes them because they are
  // not known to be ours.
  const std::tuple<std::uint32_t, bool, bool> cases[] = {
      {200, true, true},   {202, true, true}, {300, false, true}, {100, false, false},
      {102, false, false}, {0, false, true},  {999, false, true}};
  for (const auto& [pid, in_window, in_monitor] : cases) {
    EXPECT_EQ(window(pid), in_window) << pid;
    EXPECT_EQ(monitor(pid), in_monitor) << pid;
  }
}

}  // namespace
}  // namespace murvela::share
