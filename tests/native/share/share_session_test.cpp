/*
 * Checks the sharing code in two ways: the pure functions behind publish options, stats text and
 * end reasons are called directly, and the whole session is run against fakes. A Rig fills a
 * SharePlatform with a fake room client, audio start and screen capture, then runs
 * native_share_session on its own thread and waits for the start result. The test then steers the
 * share through the stop handle, room events and the audio sender. Results are read from the
 * shared Journal and, after join, from the events the fake app recorded. The fake room may be
 * touched only between a successful start and the session's end.
 */
#include "native_share/share_session.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <future>
#include <limits>
#include <set>
#include <thread>

#include "fake_app.h"
#include "native_share/room/library_encoding.h"
#include "native_share/room/token_scrub.h"
#include "native_share/share_stats.h"

using namespace murvela;
using namespace murvela::share;
using namespace std::chrono_literals;

namespace {

// What the fakes saw, in order, shared by all of them.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  // Hands back a copy so that a test can walk the lines without the lock while the session thread
  // goes on adding.
  std::vector<std::string> copy() {
    std::lock_guard lock(mutex);
    return lines;
  }
  bool has(const std::string& line) {
    auto all = copy();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  // Gives the place of the first equal line, which lets tests compare the order of two steps. A
  // line that isn't there gives the number of lines, so it ranks after every line present.
  std::ptrdiff_t index(const std::string& line) {
    auto all = copy();
    return std::find(all.begin(), all.end(), line) - all.begin();
  }
};

struct FakeTrack : room::LocalTrack {
  std::string name;
};
struct FakeVideoSource : room::VideoSource {
  std::atomic<int> frames{0};
  void capture(const room::I420View&) override { ++frames; }
};
// The journal is set after construction by new_audio_source and must be there before the first
// capture, which uses it unchecked.
struct FakeAudioSource : room::AudioSource {
  std::shared_ptr<Journal> journal;
  // Writes down total samples, samples per channel and rate, so 960 samples in stereo at 48 kHz
  // read "audio frame 960 480 48000". The sample values are not recorded.
  Result<void> capture(room::AudioFrame frame) override {
    journal->add("audio frame " + std::to_string(frame.samples.size()) + " " +
                 std::to_string(frame.samples_per_channel) + " " + std::to_string(frame.sample_rate));
    return {};
  }
};

// What the fake room is to do, copied into the client and again into each room it makes, so it has
// to be complete before the Rig is built. An empty error string means that step succeeds.
struct RoomScript {
  std::string connect_error;
  std::string publish_video_error;
  std::string publish_audio_error;
  std::vector<room::StatsEntry> stats;
  bool stats_fail = false;
  // Not owned: the promise must outlive the session thread, which is why the tests declare it
  // ahead of the Rig.
  std::promise<void>* hold_stats = nullptr;  // a report waits on it
};

class FakeRoom : public room::Room {
 public:
  FakeRoom(std::shared_ptr<Journal> journal, const RoomScript& script)
      : journal_(std::move(journal)), script_(script) {}
  room::RoomEvents& events() override { return events_; }
  Result<std::shared_ptr<room::VideoSource>> new_video_source(std::uint32_t w, std::uint32_t h,
                                                              bool s) override {
    journal_->add("video source " + std::to_string(w) + "x" + std::to_string(h) + (s ? " screencast" : ""));
    video = std::make_shared<FakeVideoSource>();
    return std::shared_ptr<room::VideoSource>(video);
  }
  Result<std::shared_ptr<room::LocalTrack>> new_video_track(const std::string& name,
                                                            room::VideoSource&) override {
    auto track = std::make_shared<FakeTrack>();
    track->name = name;
    return std::shared_ptr<room::LocalTrack>(track);
  }
  Result<void> publish_video(room::LocalTrack& track, const room::VideoPublishOptions& o) override {
    // Kept before the scripted error is looked at, so the options are on record even when
    // publishing is refused.
    options = o;
    if (!script_.publish_video_error.empty()) return make_error(script_.publish_video_error);
    // The downcast holds because the tracks reaching this room were made by its own
    // new_video_track and new_audio_track, which both build a FakeTrack.
    journal_->add("published " + static_cast<FakeTrack&>(track).name);
    return {};
  }
  Result<std::shared_ptr<room::AudioSource>> new_audio_source(std::uint32_t rate, std::uint32_t channels,
                                                              std::uint32_t queue) override {
    journal_->add("audio source " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                  std::to_string(queue));
    auto source = std::make_shared<FakeAudioSource>();
    source->journal = journal_;
    return std::shared_ptr<room::AudioSource>(source);
  }
  Result<std::shared_ptr<room::LocalTrack>> new_audio_track(const std::string& name,
                                                            room::AudioSource&) override {
    auto track = std::make_shared<FakeTrack>();
    track->name = name;
    return std::shared_ptr<room::LocalTrack>(track);
  }
  Result<void> publish_audio(room::LocalTrack& track) override {
    if (!script_.publish_audio_error.empty()) return make_error(script_.publish_audio_error);
    journal_->add("published " + static_cast<FakeTrack&>(track).name);
    return {};
  }
  // Journals the request first, so "stats asked" counts attempts whatever their outcome. With
  // hold_stats set it then blocks the calling thread until the test releases the promise, and only
  // afterwards gives the scripted failure or entries.
  Result<std::vector<room::StatsEntry>> track_stats(room::LocalTrack&, std::chrono::milliseconds) override {
    journal_->add("stats asked");
    if (script_.hold_stats) {
      journal_->add("stats waiting");
      // Later reports wait on the same release: a promise hands out its future once.
      if (!held_stats_.valid()) held_stats_ = script_.hold_stats->get_future().share();
      held_stats_.wait();
    }
    if (script_.stats_fail) return make_error("no sender");
    return script_.stats;
  }
  // Only an explicit close leaves this line; destroying the room does not. That is how a test
  // tells a room that was closed from one merely dropped.
  void close() override { journal_->add("room closed"); }

  std::shared_ptr<FakeVideoSource> video;
  std::optional<room::VideoPublishOptions> options;

 private:
  std::shared_future<void> held_stats_;
  std::shared_ptr<Journal> journal_;
  RoomScript script_;
  room::RoomEvents events_;
};

class FakeClient : public room::RoomClient {
 public:
  FakeClient(std::shared_ptr<Journal> journal, RoomScript script)
      : journal_(std::move(journal)), script_(script) {}
  Result<std::unique_ptr<room::Room>> connect(const std::string&, const std::string&) override {
    if (!script_.connect_error.empty()) return make_error(script_.connect_error);
    auto made = std::make_unique<FakeRoom>(journal_, script_);
    // Keeps a plain pointer for the test while ownership goes to the session. It is not cleared
    // when the session destroys the room.
    room = made.get();
    return std::unique_ptr<room::Room>(std::move(made));
  }
  // Atomic because the session thread writes it in connect and the test thread reads it through
  // Rig::room.
  std::atomic<FakeRoom*> room{nullptr};

 private:
  std::shared_ptr<Journal> journal_;
  RoomScript script_;
};

class FakeCapture : public os::x11::ScreenCapture {
 public:
  explicit FakeCapture(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
  Result<void> stop() override {
    journal_->add("capture stopped");
    return {};
  }
  // This capture never ends by itself, so a share in these tests ends through its stop handle or
  // its room.
  bool ended() const override { return false; }

 private:
  std::shared_ptr<Journal> journal_;
};

// How the fake audio thread behaves.
enum class Sound { none, works, fails, silent, no_thread };

// Holds everything one share needs. The session thread uses app and platform by address, so they
// must stay in place until that thread has been joined.
struct Rig {
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<FakeClient> client;
  SharePlatform platform;
  fakes::FakeApp app;
  std::string capture_error;
  std::string pump_error;
  Sound sound = Sound::none;
  // Filled on the session thread by start_audio. Tests send chunks through it once the start has
  // succeeded, and resetting it closes the channel as an audio thread that ended would.
  std::optional<Sender<AudioChunk>> chunk_tx;        // the fake audio thread's sending end
  std::optional<Receiver<NoMessage>> audio_stop_rx;  // and its stop channel
  ShareCaptureFlags capture_flags;                   // what the capture was started with

  // The audio, capture and pump hooks capture this and read the error strings and the sound mode
  // when they are called, so tests can set those after construction but must do so before start.
  explicit Rig(RoomScript script = {}) {
    client = std::make_shared<FakeClient>(journal, script);
    platform.room_client = client;
    // Short, so the silent case doesn't hold up the start for long.
    platform.audio_format_wait = 300ms;
    // Long enough to keep reports out of tests that are not about them; those that need reports
    // set a shorter period.
    platform.stats_period = 10s;
    // Captures the shared journal rather than the Rig, and puts a one-letter level in front so
    // that tests can tell errors, warnings and information apart.
    platform.log = [j = journal](log::Level level, const std::string& text) {
      j->add(std::string(level == log::Level::error ? "E " : level == log::Level::warn ? "W " : "I ") + text);
    };
    platform.start_audio = [this](AudioCaptureParams params) -> Result<void> {
      if (sound == Sound::no_thread) return make_error("no thread");
      // Here the error travels through the format channel although the thread itself started;
      // no_thread above fails the start call instead. The session has to cope with both.
      if (sound == Sound::fails) params.format_tx.try_send(make_error("sem servidor de áudio"));
      if (sound == Sound::works) params.format_tx.try_send(AudioFormat{48000, 2});
      chunk_tx.emplace(std::move(params.chunk_tx));
      audio_stop_rx.emplace(std::move(params.stop_rx));
      // Keeps the sending end alive. Were it destroyed with params, the channel would close and
      // the session could notice at once instead of having to wait out audio_format_wait.
      if (sound == Sound::silent) held_format_.emplace(std::move(params.format_tx));
      return {};
    };
    platform.start_capture = [this](
                                 CaptureItem, std::uint32_t, std::uint32_t,
                                 ShareCaptureFlags flags) -> Result<std::unique_ptr<os::x11::ScreenCapture>> {
      if (!capture_error.empty()) return make_error(capture_error);
      // The flags are kept because captured_size in them leads to the size the session reads for
      // its report, which lets a test change it during the share.
      capture_flags = flags;
      journal->add("capture started");
      return std::unique_ptr<os::x11::ScreenCapture>(std::make_unique<FakeCapture>(journal));
    };
    platform.start_pump = [this](FramePumpParams params) -> Result<std::unique_ptr<FramePump>> {
      if (!pump_error.empty()) return make_error(pump_error);
      journal->add("pump started");
      // Unlike the room and the capture, the pump is the real class, built from the parameters the
      // session hands over.
      return std::make_unique<FramePump>(std::move(params));
    };
  }

  // Makes the two channels, leaving the caller the stop handle and a pointer to the result
  // receiver. The receiver lives in the Rig, so the pointer holds until the Rig dies or params is
  // called again.
  ShareSessionParams params(std::optional<ShareStopHandle>& stop, StartResultReceiver*& result) {
    auto [result_tx, result_rx] = start_result_channel();
    auto [stop_handle, stop_rx] = stop_channel();
    stop.emplace(std::move(stop_handle));
    receiver_.emplace(std::move(result_rx));
    result = &*receiver_;
    // The token carries a word that turns up nowhere else, so a test can search the log for it.
    return ShareSessionParams{&app,
                              std::move(result_tx),
                              std::move(stop_rx),
                              "ws://127.0.0.1:7880",
                              "segredo.do.token",
                              42u,
                              std::nullopt,
                              7u,
                              1920,
                              1080,
                              30,
                              60,
                              0,
                              0,
                              1920,
                              1080,
                              sound != Sound::none,
                              false};
  }

  // Runs a share on a thread of its own; the start result once it came.
  std::optional<ShareStartResult> start(std::optional<ShareStopHandle>& stop) {
    StartResultReceiver* result = nullptr;
    auto p = params(stop, result);
    // The parameters are moved into the thread, hence the mutable lambda, while platform is used
    // by reference from the Rig.
    thread_ = std::thread([this, p = std::move(p)]() mutable {
      // The kernel's thread id, not the pthread one, because wake_ups looks the thread up under
      // /proc. It is stored before the session runs, so it is known once start has returned a
      // result.
      session_tid = static_cast<pid_t>(::syscall(SYS_gettid));
      native_share_session(std::move(p), platform);
    });
    // Empty if no result came within 20 s; otherwise it holds either success or the error text
    // meant for the page.
    return result->wait(20s);
  }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // Tests declare the stop handle after the Rig, so it is destroyed first. If an assertion leaves
  // a test early, the dropped handle ends the share and this join can return.
  ~Rig() { join(); }

  // Valid only after a successful connect and while the session still owns the room.
  FakeRoom& room() { return *client->room.load(); }

  std::thread thread_;
  std::atomic<pid_t> session_tid{0};

 private:
  std::optional<StartResultReceiver> receiver_;
  std::optional<Sender<AudioFormatReport>> held_format_;
};

// Polls every 10 ms, up to 2000 times, so it gives up after about 20 s. A condition that comes
// true sooner costs little waiting, and a slow machine doesn't fail the test.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

}  // namespace

TEST(SharePublish, BitrateByOutputHeightAndFrameRate) {
  // Each row is an output height with its bitrate below 60 frames a second and its bitrate from 60
  // up. Heights come in pairs on both sides of a limit: 540 belongs to the lowest step and 541 to
  // the next.
  const std::pair<std::uint32_t, std::pair<std::uint64_t, std::uint64_t>> rows[] = {
      {540, {1'500'000, 2'500'000}}, {541, {3'000'000, 6'000'000}},  {900, {3'000'000, 6'000'000}},
      {901, {5'000'000, 8'000'000}}, {1200, {5'000'000, 8'000'000}}, {1201, {8'000'000, 12'000'000}},
  };
  for (const auto& [height, rates] : rows) {
    EXPECT_EQ(screen_max_bitrate(height, 30), rates.first) << height;
    EXPECT_EQ(screen_max_bitrate(height, 59), rates.first) << height;
    EXPECT_EQ(screen_max_bitrate(height, 60), rates.second) << height;
  }
}

TEST(SharePublish, SimulcastLayerFromTheOutputSize) {
  // Output width and height, then the layer's. Width is held to 640 and height follows the aspect,
  // brought down to an even number: 3440x1440 gives 267.9 and so 266. Smaller outputs keep their
  // size. For 1000x2 the result would fall to zero, so 2 is the least, and a zero size still
  // yields a usable height of 360.
  const std::array<std::array<std::uint32_t, 4>, 10> rows{{{1920, 1080, 640, 360},
                                                           {2560, 1440, 640, 360},
                                                           {1920, 1200, 640, 400},
                                                           {3440, 1440, 640, 266},
                                                           {1366, 768, 640, 358},
                                                           {640, 480, 640, 480},
                                                           {500, 300, 500, 300},
                                                           {2, 2, 2, 2},
                                                           {1000, 2, 640, 2},
                                                           {0, 0, 0, 360}}};
  for (const auto& [w, h, lw, lh] : rows) {
    const auto layer = screen_simulcast_layer(w, h, 30);
    EXPECT_EQ(layer.width, lw) << w << "x" << h;
    EXPECT_EQ(layer.height, lh) << w << "x" << h;
    EXPECT_EQ(layer.max_bitrate, 500'000u);
  }
  // The layer follows the share's frame rate between a floor of 1 and a ceiling of 20, so 30
  // becomes 20, 15 stays and 0 becomes 1.
  EXPECT_EQ(screen_simulcast_layer(1920, 1080, 30).max_framerate, 20.0);
  EXPECT_EQ(screen_simulcast_layer(1920, 1080, 15).max_framerate, 15.0);
  EXPECT_EQ(screen_simulcast_layer(1920, 1080, 0).max_framerate, 1.0);
}

TEST(SharePublish, FrameRateAndAccelerationChooseTheOptions) {
  // A frame rate of zero is treated as one, both for the main stream and for its lower layer,
  // while the bitrate is that of any rate under 60.
  const auto zero = screen_publish_options(1920, 1080, 0, false);
  EXPECT_EQ(zero.max_framerate, 1.0);
  EXPECT_EQ(zero.max_bitrate, 5'000'000u);
  EXPECT_EQ(zero.degradation, room::Degradation::maintain_resolution);
  EXPECT_EQ(zero.codec, room::VideoCodec::vp8);
  ASSERT_EQ(zero.layers.size(), 1u);
  EXPECT_EQ(zero.layers[0].max_framerate, 1.0);
  EXPECT_EQ(screen_publish_options(1920, 1080, 59, false).degradation,
            room::Degradation::maintain_resolution);
  const auto sixty = screen_publish_options(1920, 1080, 60, false);
  EXPECT_EQ(sixty.degradation, room::Degradation::maintain_framerate);
  EXPECT_EQ(sixty.max_bitrate, 8'000'000u);
  EXPECT_EQ(sixty.max_framerate, 60.0);
  // H.264 goes out as a single stream: no simulcast and no layers, at the same bitrate VP8 gets
  // for this size and rate.
  const auto h264 = screen_publish_options(1920, 1080, 30, true);
  EXPECT_EQ(h264.codec, room::VideoCodec::h264);
  EXPECT_FALSE(h264.simulcast);
  EXPECT_TRUE(h264.layers.empty());
  EXPECT_EQ(h264.max_bitrate, 5'000'000u);
}

// The library's own lower layer runs at a third of what it is given, in whole frames, and it divides by that:
// every frame rate a page can ask gives it at least one frame a second, and H.264 (no lower layer) is
// given the share's own rate.
TEST(SharePublish, TheLibraryNeverGetsALowerLayerOfNoFrames) {
  for (std::uint32_t fps = 0; fps <= 240; ++fps) {
    const auto vp8 = screen_publish_options(1920, 1080, fps, false);
    EXPECT_GE(std::floor(room::library_max_framerate(vp8) / 3), 1.0) << fps;
    // The value is raised to 3 where needed: a share at 1 frame a second passes 3, and a third of
    // that is 1. At 5 it stays 5, whose third rounds down to 1.
    EXPECT_EQ(room::library_max_framerate(vp8), std::max<double>(std::max<std::uint32_t>(fps, 1), 3)) << fps;
    const auto h264 = screen_publish_options(1920, 1080, fps, true);
    EXPECT_EQ(room::library_max_framerate(h264), double(std::max<std::uint32_t>(fps, 1))) << fps;
  }
}

TEST(ShareStats, CaptureLineRoundsRatesToTheEvenNeighbour) {
  EXPECT_EQ(capture_stats_line(0, 0, 10s, 1920, 1080, 30),
            "captura: WGC entregou 0 quadros/s de 1920x1080 (leitura GPU→CPU), pump mandou 0/s pro encoder "
            "(alvo 30)");
  // Frames counted over 10 s: 295 is 29.5 a second and goes up to 30, while 285 is 28.5 and goes
  // down to 28, since a half goes to the even neighbour.
  const std::pair<std::uint32_t, std::string> rows[] = {{300, "30"}, {295, "30"}, {285, "28"}};
  for (const auto& [frames, rate] : rows)
    EXPECT_EQ(capture_stats_line(frames, 0, 10s, 2, 2, 0),
              "captura: WGC entregou " + rate +
                  " quadros/s de 2x2 (leitura GPU→CPU), pump mandou 0/s pro encoder (alvo 0)");
  // Back-to-back ticks count as 1 ms, so the rate stays finite.
  EXPECT_NE(capture_stats_line(1, 1, 0ns, 2, 2, 30).find("entregou 1000 quadros/s"), std::string::npos);
}

TEST(ShareStats, StreamLinesOnlyForActiveOutboundVideo) {
  // The frame rate 29.6 is shown as 30, bits become whole kilobits, and the limiting reason gets a
  // capital. Clearing the rid below drops the brackets as well.
  room::StatsEntry entry{"outbound-rtp", "video", true, "f", 1280, 720, 29.6, 2'500'000, "libvpx", "cpu"};
  EXPECT_EQ(stream_stats_line(entry),
            "stats[f]: 1280x720 30 fps, alvo 2500 kbps, encoder libvpx, limitado por Cpu");
  entry.rid = "";
  EXPECT_EQ(stream_stats_line(entry),
            "stats: 1280x720 30 fps, alvo 2500 kbps, encoder libvpx, limitado por Cpu");
  // Fields the library left unset still make a full line: zero rates, an empty encoder name and
  // None as the limit.
  room::StatsEntry bare;
  bare.type = "outbound-rtp";
  bare.kind = "video";
  bare.active = true;
  bare.frame_width = 640;
  bare.frame_height = 360;
  EXPECT_EQ(stream_stats_line(bare), "stats: 640x360 0 fps, alvo 0 kbps, encoder , limitado por None");

  auto inactive = entry;
  inactive.active = false;
  auto audio = entry;
  audio.kind = "audio";
  // The kind is compared with case, so "Video" is not taken for video.
  auto upper = entry;
  upper.kind = "Video";
  auto codec = entry;
  codec.type = "codec";
  for (const auto& skipped : {inactive, audio, upper, codec})
    EXPECT_FALSE(stream_stats_line(skipped).has_value());

  // Bits are cut down to whole kilobits, never rounded up. Negative values and NaN give 0, and a
  // value too large for 64 bits gives the greatest one, so no out-of-range conversion takes place.
  EXPECT_EQ(whole_kbps(2'500'999), 2500u);
  EXPECT_EQ(whole_kbps(999.9), 0u);
  EXPECT_EQ(whole_kbps(-5), 0u);
  EXPECT_EQ(whole_kbps(std::nan("")), 0u);
  EXPECT_EQ(whole_kbps(1e30), std::numeric_limits<std::uint64_t>::max());
}

TEST(ShareFrames, AZeroTimestampIsTheWallClockOfThePush) {
  using namespace std::chrono;
  // The clock is read before and after the call, so the stamp can be checked by range without
  // knowing its exact value.
  const auto before = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  const std::int64_t stamped = room::capture_timestamp_us(0);
  const auto after = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
  EXPECT_GE(stamped, before);
  EXPECT_LE(stamped, after);
  EXPECT_EQ(room::capture_timestamp_us(1234), 1234) << "a frame's own time is kept";
}

TEST(ShareEnded, ReasonNamesAndPayload) {
  EXPECT_EQ(disconnect_reason_name(3), "ServerShutdown");
  EXPECT_EQ(disconnect_reason_name(0), "UnknownReason");
  EXPECT_EQ(disconnect_reason_name(16), "AgentError");
  // A number without a name is shown as its digits, so the page still gets a reason.
  EXPECT_EQ(disconnect_reason_name(99), "99");
  EXPECT_EQ(serialize_share_ended({"stopped"}), R"({"reason":"stopped"})");
  EXPECT_EQ(serialize_share_ended({"a\"b"}), R"({"reason":"a\"b"})");
  // A library error that quotes its request says no secret.
  EXPECT_EQ(room::scrub_token("401 em ws://x/rtc?access_token=abc.def&p=1", "abc.def"),
            "401 em ws://x/rtc?access_token=***&p=1");
}

TEST(ShareSessionStart, EachFailureExitLogsSendsAndReleasesItsPart) {
  struct Case {
    const char* what;
    RoomScript script;
    std::string capture_error;
    std::string pump_error;
    std::string sent;
    std::vector<std::string> released;  // what the exit must have done
    std::vector<std::string> never;     // what must not have happened
  };
  RoomScript refused;
  refused.connect_error = "engine: 401 Unauthorized";
  RoomScript no_publish;
  no_publish.publish_video_error = "publish timed out";
  // Each row breaks one step of the start, in the order the session takes them. The later the
  // failure, the more there is to undo: a failed capture closes the room, and a failed pump stops
  // the capture as well. When connecting or publishing fails, the capture must not have been
  // started.
  const Case cases[] = {
      {"connect", refused, "", "", "Não conectou na sala: engine: 401 Unauthorized", {}, {"capture started"}},
      {"publish",
       no_publish,
       "",
       "",
       "Não publicou a tela: publish timed out",
       {},
       {"capture started", "room closed"}},
      {"capture", {}, "janela sumiu", "", "Captura falhou: janela sumiu", {"room closed"}, {"pump started"}},
      {"pump",
       {},
       "",
       "Resource temporarily unavailable",
       "Frame pump falhou: Resource temporarily unavailable",
       {"capture stopped", "room closed"},
       {}},
  };
  for (const auto& c : cases) {
    Rig rig(c.script);
    rig.sound = Sound::works;
    rig.capture_error = c.capture_error;
    rig.pump_error = c.pump_error;
    std::optional<ShareStopHandle> stop;
    auto result = rig.start(stop);
    rig.join();
    ASSERT_TRUE(result) << c.what;
    ASSERT_FALSE(result->ok()) << c.what;
    EXPECT_EQ(result->error(), c.sent) << c.what;
    // The pump's log text differs from the text sent to the page, so it is spelled out here.
    // Wrapping the literal in a string compares characters; two char pointers would compare
    // addresses.
    const std::string logged = c.what == std::string("pump")
                                   ? "E falha ao iniciar: frame pump: " + c.pump_error
                                   : "E falha ao iniciar: " + c.sent;
    EXPECT_TRUE(rig.journal->has(logged)) << c.what;
    for (const auto& line : c.released) EXPECT_TRUE(rig.journal->has(line)) << c.what << ": " << line;
    for (const auto& line : c.never) EXPECT_FALSE(rig.journal->has(line)) << c.what << ": " << line;
    EXPECT_TRUE(rig.app.emitted.empty()) << c.what;  // a share that never ran ends without the event
    // Empty when the start failed before the audio hook ran, in which case there is no audio
    // thread to end.
    if (rig.audio_stop_rx) {
      std::optional<NoMessage> none;
      // Closed means the session let go of its sending end, which is the audio thread's signal to
      // finish. An open channel with nothing in it would give a different answer.
      EXPECT_EQ(rig.audio_stop_rx->try_receive(none), Received::closed)
          << c.what << ": the audio thread ends";
    }
    for (const auto& line : rig.journal->copy()) EXPECT_EQ(line.find("segredo"), std::string::npos) << line;
  }
}

TEST(ShareSessionStart, TheSoundFailsSilentlyAndTheShareStartsWithout) {
  for (const Sound sound : {Sound::fails, Sound::silent, Sound::no_thread, Sound::works}) {
    RoomScript script;
    // Here the format does arrive and the failure comes one step later, when the room refuses the
    // audio track.
    if (sound == Sound::works) script.publish_audio_error = "audio refused";
    Rig rig(script);
    rig.sound = sound;
    std::optional<ShareStopHandle> stop;
    auto result = rig.start(stop);
    ASSERT_TRUE(result && result->ok());
    EXPECT_FALSE(rig.journal->has("published screen_native_audio"));
    // Only the log hook writes a capital E at the start of a line, so this says that lost sound is
    // not logged as an error.
    for (const auto& line : rig.journal->copy()) EXPECT_NE(line[0], 'E') << line;
    stop.reset();
    rig.join();
  }
}

TEST(ShareSessionRun, AStopEndsInOrderAndTellsThePage) {
  Rig rig;
  rig.sound = Sound::works;
  std::optional<ShareStopHandle> stop;
  auto result = rig.start(stop);
  ASSERT_TRUE(result && result->ok());
  EXPECT_TRUE(rig.journal->has("video source 1920x1080 screencast"));
  EXPECT_TRUE(rig.journal->has("audio source 48000 2 100"));
  EXPECT_TRUE(rig.journal->has("published screen_native_audio"));
  ASSERT_TRUE(rig.room().options);
  EXPECT_EQ(rig.room().options->max_bitrate, 5'000'000u);
  const auto connected = rig.journal->copy();
  // Checked by position: these two lines come before anything the fakes write. The second is
  // compared by its beginning only, because the time taken varies.
  EXPECT_EQ(connected[0], "I conectando na sala…");
  EXPECT_EQ(connected[1].rfind("I conectado na sala em ", 0), 0u);

  // Sound goes through without a copy of its size: 960 samples of two channels are 480 a channel.
  ASSERT_TRUE(rig.chunk_tx->try_send(AudioChunk(960, 3)));
  ASSERT_TRUE(eventually([&] { return rig.journal->has("audio frame 960 480 48000"); }));
  // The pump keeps the video source fed once a frame is in the slot... here none is, and nothing is pushed.
  ASSERT_TRUE(stop->send(false));  // a false value leaves the share running
  // Gives the session time to act on the false value; without the pause the next check would pass
  // before it had been read.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(rig.journal->has("room closed"));

  ASSERT_TRUE(stop->send(true));
  rig.join();
  const auto j = rig.journal;
  // The capture is stopped while the room is still open, and the end is logged only after the room
  // is closed.
  EXPECT_LT(j->index("capture stopped"), j->index("room closed"));
  EXPECT_LT(j->index("room closed"), j->index("I encerrado: stopped"));
  std::optional<NoMessage> none;
  EXPECT_EQ(rig.audio_stop_rx->try_receive(none), Received::closed);
  // Exactly one event for a share that ran, with the reason as its only field.
  ASSERT_EQ(rig.app.emitted.size(), 1u);
  EXPECT_EQ(rig.app.emitted[0].first, "native-share-ended");
  EXPECT_EQ(rig.app.emitted[0].second.dump(), R"({"reason":"stopped"})");
}

TEST(ShareSessionRun, RoomEndingsGiveTheirReasons) {
  struct Case {
    std::function<void(room::RoomEvents&)> happen;
    std::string reason;
    std::string warning;
  };
  // The first ending is a disconnection the room reports with a reason number, which becomes a
  // name. The second is the event stream closing without one.
  const Case cases[] = {
      {[](room::RoomEvents& e) {
         e.push({room::RoomEvent::Kind::disconnected, 3});
       },
       "disconnected:ServerShutdown", "W sala desconectou: ServerShutdown"},
      {[](room::RoomEvents& e) { e.end(); }, "events-closed", "W stream de eventos do Room encerrou"},
  };
  for (const auto& c : cases) {
    Rig rig;
    std::optional<ShareStopHandle> stop;
    ASSERT_TRUE(rig.start(stop)->ok());
    // Participants and tracks coming and going leave the share running.
    for (int i = 0; i < 5; ++i) rig.room().events().push({});
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(rig.journal->has("room closed"));
    c.happen(rig.room().events());
    rig.join();
    EXPECT_TRUE(rig.journal->has(c.warning));
    EXPECT_TRUE(rig.journal->has("I encerrado: " + c.reason));
    ASSERT_EQ(rig.app.emitted.size(), 1u);
    EXPECT_EQ(rig.app.emitted[0].second["reason"], c.reason);
  }
}

// The room client reconnects for about 20 s before it reports a disconnection; the share gives its
// connection the grace and no more, and one that comes back in time keeps the share.
TEST(ShareSessionRun, AConnectionAwayPastItsGraceEndsTheShareAsDisconnected) {
  Rig rig;
  rig.platform.connection_grace = 300ms;
  std::optional<ShareStopHandle> stop;
  ASSERT_TRUE(rig.start(stop)->ok());
  // Away for about 100 ms of the 300 ms allowed. The 500 ms pause after the reconnection runs past
  // the original deadline, so a grace period that was not cancelled would show up as a closed
  // room.
  rig.room().events().push({room::RoomEvent::Kind::reconnecting});
  std::this_thread::sleep_for(100ms);
  rig.room().events().push({room::RoomEvent::Kind::reconnected});
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(rig.journal->has("room closed"));
  EXPECT_TRUE(rig.journal->has("I room connection back"));

  const auto lost = std::chrono::steady_clock::now();
  rig.room().events().push({room::RoomEvent::Kind::reconnecting});
  rig.room().events().push({room::RoomEvent::Kind::reconnecting});  // a second attempt keeps the first time
  rig.join();
  EXPECT_GE(std::chrono::steady_clock::now() - lost, 300ms);
  EXPECT_TRUE(rig.journal->has("W sala desconectou: ConnectionTimeout"));
  EXPECT_TRUE(rig.journal->has("I encerrado: disconnected:ConnectionTimeout"));
  ASSERT_EQ(rig.app.emitted.size(), 1u);
  EXPECT_EQ(rig.app.emitted[0].second["reason"], "disconnected:ConnectionTimeout");
}

TEST(ShareSessionRun, ADroppedHandleEndsTheShareAsStopped) {
  Rig rig;
  std::optional<ShareStopHandle> stop;
  ASSERT_TRUE(rig.start(stop)->ok());
  stop.reset();  // as when the start command gave up waiting
  rig.join();
  EXPECT_TRUE(rig.journal->has("room closed"));
  ASSERT_EQ(rig.app.emitted.size(), 1u);
  EXPECT_EQ(rig.app.emitted[0].second["reason"], "stopped");
}

TEST(ShareSessionRun, AStopAndADisconnectionReadyTogetherAreEachServedSometimes) {
  std::set<std::string> seen;
  // Which of two ready events is served first varies between runs, so the share is repeated until
  // both reasons have been seen, 40 times at most.
  for (int i = 0; i < 40 && seen.size() < 2; ++i) {
    std::promise<void> release;
    RoomScript script;
    script.hold_stats = &release;
    Rig rig(script);
    rig.platform.stats_period = 20ms;
    std::optional<ShareStopHandle> stop;
    ASSERT_TRUE(rig.start(stop)->ok());
    // Both become ready while the session is held in a report's wait.
    ASSERT_TRUE(eventually([&] { return rig.journal->has("stats waiting"); }));
    rig.room().events().push({room::RoomEvent::Kind::disconnected, 2});
    ASSERT_TRUE(stop->send(true));
    // Released only after both the disconnection and the stop are queued; otherwise the session
    // could serve the first before the second existed.
    release.set_value();
    rig.join();
    seen.insert(rig.app.emitted.at(0).second["reason"].get<std::string>());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"stopped", "disconnected:DuplicateIdentity"}));
}

// How often a thread of this process has gone to sleep and been woken again.
long wake_ups(pid_t tid) {
  std::ifstream status("/proc/self/task/" + std::to_string(tid) + "/status");
  // The match is anchored at the start of the line, which leaves out the nonvoluntary counter. The
  // label is 24 characters long, and stol skips the blank before the number.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(24));
  return -1;
}

TEST(ShareSessionRun, TheLoopSleepsWhileTheSoundIsQuietOrGone) {
  // The ended case matters because a closed channel is always ready: a loop that went on waiting
  // on it would spin instead of sleeping.
  for (const bool sound_ends : {false, true}) {
    SCOPED_TRACE(sound_ends ? "the audio thread ended" : "the audio thread is quiet");
    Rig rig;
    rig.sound = Sound::works;
    std::optional<ShareStopHandle> stop;
    ASSERT_TRUE(rig.start(stop)->ok());
    ASSERT_TRUE(rig.chunk_tx->try_send(AudioChunk(960, 1)));
    ASSERT_TRUE(rig.chunk_tx->try_send(AudioChunk(960, 2)));
    if (sound_ends) rig.chunk_tx.reset();  // what was queued is still handed over
    ASSERT_TRUE(eventually([&] {
      auto lines = rig.journal->copy();
      return std::count(lines.begin(), lines.end(), "audio frame 960 480 48000") == 2;
    }));
    // Nothing is due for 10 s: the session sleeps until a chunk, a stop or a room event wakes it.
    const long before = wake_ups(rig.session_tid.load());
    std::this_thread::sleep_for(300ms);
    // A few wake-ups are allowed for; a loop that polls or spins would go far beyond them in 300
    // ms.
    EXPECT_LE(wake_ups(rig.session_tid.load()) - before, 3) << "the session thread keeps waking";
    if (!sound_ends) {
      ASSERT_TRUE(rig.chunk_tx->try_send(AudioChunk(960, 3)));
      ASSERT_TRUE(eventually([&] {
        auto lines = rig.journal->copy();
        return std::count(lines.begin(), lines.end(), "audio frame 960 480 48000") == 3;
      }));
      // Served when it came, not when the first report's tick woke the loop.
      const auto lines = rig.journal->copy();
      // The wait above lasts up to 20 s, longer than the 10 s report period, so a chunk served
      // only at the tick would get through it. No capture line yet means the chunk itself woke the
      // loop.
      EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.find("captura:") != std::string::npos; }));
    }
    ASSERT_TRUE(stop->send(true));
    rig.join();
    EXPECT_EQ(rig.app.emitted.at(0).second["reason"], "stopped");
  }
}

TEST(ShareSessionStats, ReportsEveryPeriodAndAStopWaitsForTheReport) {
  std::promise<void> release;
  RoomScript script;
  // The codec entry has to be skipped; only the outbound video entry gives a line, with 300'000
  // bits shown as 300 kbps.
  script.stats = {{"codec", "", false, "", 0, 0, 0, 0, "", "none"},
                  {"outbound-rtp", "video", true, "q", 320, 180, 15, 300'000, "libvpx", "bandwidth"}};
  script.hold_stats = &release;
  Rig rig(script);
  rig.platform.stats_period = 200ms;
  std::optional<ShareStopHandle> stop;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(rig.start(stop)->ok());
  ASSERT_TRUE(eventually([&] { return rig.journal->has("stats waiting"); }));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);  // the first report comes one period in
  // The stop is queued while the session is held inside a report, so the room has to stay open
  // until the promise is released.
  ASSERT_TRUE(stop->send(true));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(rig.journal->has("room closed"));
  release.set_value();
  rig.join();
  const auto j = rig.journal;
  const auto lines = j->copy();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("I captura: WGC entregou 0 quadros/s de 1920x1080", 0) == 0;
  }));
  // The report that was under way is written out in full before the room closes, even with a stop
  // already waiting.
  EXPECT_LT(j->index("I stats[q]: 320x180 15 fps, alvo 300 kbps, encoder libvpx, limitado por Bandwidth"),
            j->index("room closed"));
}

// The window's outer size measured at the start is not what its frames come in, and a resize changes them:
// the line names the frames' own size once one has come.
TEST(ShareSessionStats, TheCaptureLineNamesTheSizeTheFramesComeIn) {
  Rig rig;
  rig.platform.stats_period = 50ms;
  std::optional<ShareStopHandle> stop;
  ASSERT_TRUE(rig.start(stop)->ok());
  // The space after the size ends the match there, so 1600x900 isn't found inside a longer number.
  // Zero frames are expected because the fake capture delivers none.
  const auto saw = [&](const std::string& size) {
    return eventually([&] {
      for (const auto& line : rig.journal->copy())
        if (line.rfind("I captura: WGC entregou 0 quadros/s de " + size + " ", 0) == 0) return true;
      return false;
    });
  };
  EXPECT_TRUE(saw("1920x1080"));  // no frame yet: the size measured at the start
  // Stands in for the capture noting the size of a frame. The flags kept by the Rig share this
  // object with the session, so its next report sees the change.
  rig.capture_flags.captured_size->store(1600, 900);
  EXPECT_TRUE(saw("1600x900"));
  ASSERT_TRUE(stop->send(true));
  rig.join();
}

TEST(ShareSessionStats, AFailedRequestLeavesTheCaptureLineAlone) {
  RoomScript script;
  script.stats_fail = true;
  Rig rig(script);
  rig.platform.stats_period = 50ms;
  std::optional<ShareStopHandle> stop;
  ASSERT_TRUE(rig.start(stop)->ok());
  ASSERT_TRUE(eventually([&] {
    auto lines = rig.journal->copy();
    // The second request shows that one failure neither ends the share nor switches the reports
    // off.
    return std::count(lines.begin(), lines.end(), "stats asked") >= 2;  // and the next tick tries again
  }));
  ASSERT_TRUE(stop->send(true));
  rig.join();
  // The prefix "I " singles out logged stats lines; the fake room's own "stats asked" doesn't
  // match.
  for (const auto& line : rig.journal->copy()) EXPECT_NE(line.rfind("I stats", 0), 0u) << line;
}
