// The shared application's sound on a private PulseAudio server, with sox players at telling frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

#include "native_share/audio_capture.h"
#include "share/sound_host.h"

namespace murvela::share {
namespace {

using namespace std::chrono_literals;

// The amplitude of one frequency in the left channel of interleaved 48 kHz stereo, Hann-windowed (Goertzel).
double amplitude(const std::vector<std::int16_t>& stereo, double hz) {
  // Left and right samples alternate, so there are half as many frames as samples.
  const std::size_t n = stereo.size() / 2;
  const double k = 2 * std::cos(2 * std::numbers::pi * hz / 48000);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
    // Each step needs just the two previous states, so one frequency is measured without a full
    // transform.
    const double s = stereo[2 * i] * window + k * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  // Rounding can push this squared magnitude slightly below zero, hence the max before the root.
  const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
  // A sine of amplitude A sums to about A * n / 2, and the window makes that A * n / 4, so 4 / n
  // gives A back.
  return 4 * std::sqrt(std::max(power, 0.0)) / double(n);  // the window halves the sum
}

// Runs the real capture on its own thread and keeps the opposite ends of its three channels:
// format report in, stop out, sound chunks in.
struct Capture {
  explicit Capture(std::optional<std::uint32_t> window_pid) {
    auto [format_tx, format] = make_channel<AudioFormatReport>();
    auto [stop, stop_rx] = make_channel<NoMessage>();
    auto [chunk_tx, chunks] = make_channel<AudioChunk>(kChunkChannelCapacity);
    format_rx.emplace(std::move(format));
    stop_tx.emplace(std::move(stop));
    chunk_rx.emplace(std::move(chunks));
    // The channel ends can only be moved, so the lambda owns them and is mutable to pass them on.
    thread = std::thread(
        [p = AudioCaptureParams{std::move(format_tx), std::move(stop_rx), window_pid,
                                std::move(chunk_tx)}]() mutable { audio_loopback_thread(std::move(p)); });
  }
  ~Capture() {
    stop_tx.reset();  // the thread ends at its next poll of the stop channel
    thread.join();
  }
  // Empty if no report came within 20 seconds.
  std::optional<AudioFormatReport> report() {
    std::optional<AudioFormatReport> r;
    format_rx->receive_for(r, 20'000ms);
    return r;
  }
  // Waits for a half second of sound in which every one of the frequencies is clearly there, and returns it.
  std::vector<std::int16_t> sound_with(std::initializer_list<double> present) {
    std::vector<std::int16_t> window;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
      std::optional<AudioChunk> chunk;
      if (chunk_rx->receive_for(chunk, 100ms) != Received::value) continue;
      EXPECT_EQ(chunk->size(), kChunkSamples);
      window.insert(window.end(), chunk->begin(), chunk->end());
      // 48000 samples are 24000 stereo frames, half a second at 48 kHz. Older samples are cut from
      // the front, so the window slides on with each chunk and a start with one player missing
      // does no harm.
      if (window.size() < 48000) continue;
      window.erase(window.begin(), window.end() - 48000);
      bool all = true;
      // 2000 is on the 16-bit scale, far above the limit of 300 that the tests set for a sound
      // that must be absent.
      for (const double hz : present) all = all && amplitude(window, hz) > 2000;
      if (all) return window;
    }
    // An empty result means the deadline passed without all the frequencies sounding together.
    return {};
  }

  std::optional<Receiver<AudioFormatReport>> format_rx;
  std::optional<Sender<NoMessage>> stop_tx;
  std::optional<Receiver<AudioChunk>> chunk_rx;
  std::thread thread;
};

// Players take a moment to connect, so this polls the server until it has at least that many
// streams, or gives up after 30 seconds.
bool wait_for_streams(const PrivatePulse& pulse, int count) {
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (pulse.sink_inputs() < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class AppAudio : public ::testing::Test {
 protected:
  void SetUp() override { pulse.use(); }
  // GoogleTest builds a new fixture for each test, so streams from one test do not reach the next.
  PrivatePulse pulse;
};

TEST_F(AppAudio, AWindowShareTakesItsProcessAndItsChildButNoOtherProgram) {
  // The window's process plays 440 Hz as 44.1 kHz mono and has a child playing 660 Hz, both starting after
  // the capture, which follows new streams.
  Player unrelated(sine_command(1000), true);
  ASSERT_TRUE(wait_for_streams(pulse, 1));
  Player window_app("sleep 1; " + sine_command(660) + " & " + sine_command(440, "-r 44100 -c 1"), true);
  Capture capture(static_cast<std::uint32_t>(window_app.pid()));
  const auto report = capture.report();
  ASSERT_TRUE(report && report->ok()) << (report ? report->error() : "no report");
  EXPECT_EQ((*report)->sample_rate, 48000u);
  EXPECT_EQ((*report)->channels, 2u);
  // The three streams are 1000, 660 and 440 Hz, so the unrelated one is playing while the sound is
  // judged.
  ASSERT_TRUE(wait_for_streams(pulse, 3));
  const auto sound = capture.sound_with({440, 660});
  ASSERT_FALSE(sound.empty()) << "440 Hz and 660 Hz never heard together";
  // Checked on the same half second that holds 440 and 660 Hz, so silence cannot pass for a
  // correct filter.
  EXPECT_LT(amplitude(sound, 1000), 300);
}

TEST_F(AppAudio, AMonitorShareTakesEveryProgramButThisOnesOwnTree) {
  Player other_app(sine_command(660) + " & " + sine_command(440), true);
  // Stands for the program's own sound, which a monitor share has to leave out.
  Player ours(sine_command(1000), false);
  // Here the streams exist before the capture starts, unlike in the window test, so this covers
  // the ones found at the start.
  ASSERT_TRUE(wait_for_streams(pulse, 3));
  Capture capture(std::nullopt);
  ASSERT_TRUE(capture.report().value().ok());
  const auto sound = capture.sound_with({440, 660});
  ASSERT_FALSE(sound.empty()) << "440 Hz and 660 Hz never heard together";
  EXPECT_LT(amplitude(sound, 1000), 300);
}

TEST(AppAudioWithoutServer, ReportsTheFailure) {
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char home[] = "/tmp/murvela-no-sound-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  // An empty directory keeps a PulseAudio setup of the user from being found through its usual
  // places.
  for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"}) ::setenv(name, home, 1);
  ::setenv("PULSE_SERVER", "unix:/nonexistent/murvela-no-server", 1);
  Capture capture(std::nullopt);
  const auto report = capture.report();
  ASSERT_TRUE(report);
  ASSERT_FALSE(report->ok());
  // rfind from position 0 is a prefix test; the reason after the prefix comes from the system and
  // is not fixed.
  EXPECT_EQ(report->error().rfind("conexão com o servidor de áudio: ", 0), 0u) << report->error();
  std::filesystem::remove_all(home);
}

}  // namespace
}  // namespace murvela::share
