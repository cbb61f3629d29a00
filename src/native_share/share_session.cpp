/*
 * Runs one share from connecting to the room until its end event, on the thread that calls
 * native_share_session. Set-up connects, publishes the video, tries to add sound, then starts the
 * capture and the frame pump, which share one frame slot; the pump pushes pictures into the room's
 * video source through a small adapter. After reporting success, the thread serves statistics
 * ticks, stop requests, room events and sound chunks one at a time, sleeping on a waker that the
 * last three signal. When a branch ends the loop, the parts are shut down in a fixed order and the
 * reason is emitted. The remaining functions derive the encoding settings and bind the session to
 * the real capture, audio and room client.
 */
#include "native_share/share_session.h"

#include <array>
#include <atomic>
#include <optional>
#include <random>
#include <system_error>
#include <variant>

#include "native_share/room/ffi_room_client.h"
#include "native_share/share_stats.h"

namespace murvela::share {
namespace {

using Clock = std::chrono::steady_clock;

// How much sound the room's source may queue. Its capture can wait while the queue is full, and
// serve_chunk calls it on the session's own thread.
constexpr std::uint32_t kAudioQueueMs = 100;

std::uint32_t even(std::uint32_t value) { return value & ~std::uint32_t{1}; }

// Frames of the pump to the room's video source.
class RoomVideoSink final : public VideoSink {
 public:
  explicit RoomVideoSink(std::shared_ptr<room::VideoSource> source) : source_(std::move(source)) {}
  void capture_frame(const VideoFrame& frame) override {
    // The view only borrows the buffer's planes, so they have to stay valid until capture returns.
    // U and V share one stride.
    const I420Buffer& b = *frame.buffer;
    source_->capture({b.width(), b.height(), b.y(), b.u(), b.v(), b.stride_y(), b.stride_uv(), b.stride_uv(),
                      frame.timestamp_us});
  }

 private:
  std::shared_ptr<room::VideoSource> source_;
};

// The sound part of a share that has it.
struct ShareAudio {
  Receiver<AudioChunk> chunk_rx;
  std::shared_ptr<room::AudioSource> audio_source;
  std::shared_ptr<room::LocalTrack> audio_track;
  std::uint32_t sample_rate = 0;
  std::uint32_t channels = 0;
  // Optional so that end() can drop it ahead of the other members: dropping the sender is what
  // tells the audio thread to end.
  std::optional<Sender<NoMessage>> stop_tx;
  // Set once the chunk channel has closed. Without it the audio branch would be ready on every
  // pass and the loop would never sleep.
  bool closed = false;
};

// Ticks due one period apart from its creation; an overdue tick is delivered at once, one per wait.
class Interval {
 public:
  explicit Interval(Clock::duration period) : start_(Clock::now()), period_(period) {}
  // Counted from the start and not from the last tick, so late ticks do not shift the later ones.
  // With a period of 2 s and one tick taken, a loop held up until 7 s gets the ticks due at 2, 4
  // and 6 s in a row, then waits for 8 s.
  Clock::time_point next_due() const { return start_ + period_ * ticks_; }
  bool take_if_due() {
    if (Clock::now() < next_due()) return false;
    ++ticks_;
    return true;
  }

 private:
  Clock::time_point start_;
  Clock::duration period_;
  std::int64_t ticks_ = 0;
};

// Holds references to the platform and the parameters, which must both outlive it. A failed set-up
// leaves the clean-up partly to the destructors: members go in reverse order, so the tracks, the
// source and the pump are released before the room declared above them.
struct Session {
  Session(const SharePlatform& platform_, ShareSessionParams& params_)
      : platform(platform_), params(params_) {}
  const SharePlatform& platform;
  ShareSessionParams& params;
  std::unique_ptr<room::Room> room;
  std::shared_ptr<room::VideoSource> video_source;
  std::shared_ptr<room::LocalTrack> video_track;
  std::shared_ptr<LatestFrameSlot> frame_slot;
  // Both counters are shared with other threads and stay null until publish_video creates them.
  FrameCounter captured_frames;
  FrameCounter pushed_frames;
  std::shared_ptr<CapturedSize> captured_size;
  std::optional<ShareAudio> share_audio;
  std::unique_ptr<os::x11::ScreenCapture> capture_control;
  std::shared_ptr<std::atomic<bool>> pump_stop;
  std::unique_ptr<FramePump> pump_thread;
  std::string end_reason;
  std::optional<Interval> stats_interval;
  Clock::time_point stats_window_start;
  // Since when the room client has been reconnecting; none while connected.
  std::optional<Clock::time_point> connection_lost_at;
  // Made with the session, because the stop receiver is given it before set_up runs. The room's
  // events and the sound chunks get the same one, so a single wait covers all three.
  std::shared_ptr<room::Waker> waker = std::make_shared<room::Waker>();

  void log(log::Level level, const std::string& text) const { platform.log(level, text); }

  void fail_start(const std::string& logged, const std::string& sent) {
    log(log::Level::error, "falha ao iniciar: " + logged);
    params.start_result_tx.send(make_error(sent));
  }

  // The audio thread ends at its next look at the stop channel; nobody waits for it.
  void drop_audio() { share_audio.reset(); }

  void start_audio() {
    // Sound is optional, so each failure below just returns. The local channel ends then go out of
    // scope, including the stop sender, and share_audio stays empty.
    auto [format_tx, format_rx] = make_channel<AudioFormatReport>();
    auto [chunk_tx, chunk_rx] = make_channel<AudioChunk>(kChunkChannelCapacity);
    auto [stop_tx, stop_rx] = make_channel<NoMessage>();
    // A thread that cannot be made drops its parameters, and with them the format's sender: the wait ends at
    // once.
    (void)platform.start_audio(
        AudioCaptureParams{std::move(format_tx), std::move(stop_rx), params.window_pid, std::move(chunk_tx)});
    std::optional<AudioFormatReport> report;
    // Holds up the start for at most audio_format_wait. Two things are tested: that a report
    // arrived, and that it carries a format and not an error.
    if (format_rx.receive_for(report, platform.audio_format_wait) != Received::value || !*report) return;
    const AudioFormat format = report->value();
    auto source = room->new_audio_source(format.sample_rate, format.channels, kAudioQueueMs);
    if (!source) return;
    auto track = room->new_audio_track("screen_native_audio", **source);
    if (!track) return;
    if (!room->publish_audio(**track)) return;  // the sound is optional: the share goes on without it
    // Chunks queued before this point wake nobody, but they are not missed: the loop looks at the
    // channel before it first sleeps.
    chunk_rx.set_waker(waker);
    share_audio.emplace(ShareAudio{std::move(chunk_rx), std::move(*source), std::move(*track),
                                   format.sample_rate, format.channels, std::move(stop_tx)});
  }

  // Everything up to the run loop; false when the start failed (its result is sent).
  bool set_up() {
    const auto connect_start = Clock::now();
    log(log::Level::info, "conectando na sala…");
    auto connected = platform.room_client->connect(params.room_url, params.token);
    if (!connected) {
      fail_start("Não conectou na sala: " + connected.error(), "Não conectou na sala: " + connected.error());
      return false;
    }
    room = std::move(*connected);
    // Set as soon as there is a room. Events that came earlier stay queued until the loop polls
    // them.
    room->events().set_waker(waker);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - connect_start).count();
    log(log::Level::info, "conectado na sala em " + std::to_string(ms) + " ms");

    // Has to come before the capture and the pump: it also creates the frame slot, the counters
    // and the size record that both of them are built from.
    auto published = publish_video();
    if (!published) {
      fail_start("Não publicou a tela: " + published.error(), "Não publicou a tela: " + published.error());
      return false;  // the room goes with the session
    }

    if (params.audio) start_audio();

    // From here on a failure has running parts to undo, so the room is closed and the sound
    // dropped explicitly, and a pump failure also stops the capture.
    auto captured = start_capture();
    if (!captured) {
      fail_start("Captura falhou: " + captured.error(), "Captura falhou: " + captured.error());
      room->close();
      drop_audio();
      return false;
    }
    capture_control = std::move(*captured);

    // Linux sleeps to the asked time without a raised timer resolution, so there is nothing to raise here.
    pump_stop = std::make_shared<std::atomic<bool>>(false);
    auto pump = platform.start_pump(FramePumpParams{std::make_shared<RoomVideoSink>(video_source), pump_stop,
                                                    frame_slot, pushed_frames, frame_period(params.fps)});
    if (!pump) {
      fail_start("frame pump: " + pump.error(), "Frame pump falhou: " + pump.error());
      (void)capture_control->stop();
      room->close();
      drop_audio();
      return false;
    }
    pump_thread = std::move(*pump);

    // Sent only now that both capture and pump run. It lets the start command's waiter register
    // the stop handle and answer the page.
    params.start_result_tx.send({});
    // The reason for an end through the stop channel, the one exit from run_loop that sets none
    // itself.
    end_reason = "stopped";
    // The tick due at once is used up here, so the first report comes a full period later and
    // covers a real stretch of frames.
    stats_interval.emplace(platform.stats_period);
    (void)stats_interval->take_if_due();  // the first tick is due at once
    stats_window_start = Clock::now();
    return true;
  }

  Result<void> publish_video() {
    // Below 60 fps the source is marked as a screencast, the same limit under which
    // screen_publish_options keeps resolution over frame rate.
    auto source = room->new_video_source(params.output_width, params.output_height, params.fps < 60);
    if (!source) return source.take_error();
    video_source = std::move(*source);
    auto track = room->new_video_track("screen_native", *video_source);
    if (!track) return track.take_error();
    video_track = std::move(*track);
    frame_slot = std::make_shared<LatestFrameSlot>();
    captured_frames = std::make_shared<std::atomic<std::uint32_t>>(0);
    pushed_frames = std::make_shared<std::atomic<std::uint32_t>>(0);
    captured_size = std::make_shared<CapturedSize>();
    return room->publish_video(*video_track, screen_publish_options(params.output_width, params.output_height,
                                                                    params.fps, params.hw_accel));
  }

  Result<std::unique_ptr<os::x11::ScreenCapture>> start_capture() {
    CaptureItem item;
    // The window is tested first, since a window share may also carry the monitor it lies on,
    // there for its refresh rate.
    if (params.window) {
      item = *params.window;
    } else if (params.monitor) {
      item = params.monitor->rect;
    } else {
      return make_error("monitor existe quando não é janela");
    }
    return platform.start_capture(
        item, params.refresh_hz, params.fps,
        ShareCaptureFlags{frame_slot, captured_frames, params.max_width, params.max_height, captured_size});
  }

  void report_stats() {
    const auto now = Clock::now();
    const auto window = now > stats_window_start ? now - stats_window_start : Clock::duration::zero();
    stats_window_start = now;
    // Read and zeroed in one atomic step, so a frame counted meanwhile by another thread falls
    // into the next window and is not lost.
    const std::uint32_t c = captured_frames->exchange(0);
    const std::uint32_t p = pushed_frames->exchange(0);
    // The size the frames come in: a window's frames are its inside, not the outer size measured at the
    // start, and follow its resizes.
    const auto [width, height] = captured_size->load_or(params.source_width, params.source_height);
    log(log::Level::info, capture_stats_line(c, p, window, width, height, params.fps));
    // Runs on the session's thread: stops, room events and sound wait for up to stats_wait while
    // the answer is out.
    auto stats = room->track_stats(*video_track, platform.stats_wait);
    if (!stats) return;  // the next tick tries again
    for (const auto& entry : *stats)
      if (auto line = stream_stats_line(entry)) log(log::Level::info, *line);
  }

  // One outcome of the four sources, or of the room's connection having stayed away too long.
  enum class Branch { tick, stop, room_event, audio, connection_gone };
  // What one branch found. Members belonging to the other branches keep their defaults, so read
  // only those that go with `branch`.
  struct Outcome {
    explicit Outcome(Branch which) : branch(which) {}
    Branch branch;
    std::optional<ShareStopReceiver::Seen> stop;
    room::RoomEvents::Polled polled = room::RoomEvents::Polled::empty;
    room::RoomEvent event;
    Received received = Received::empty;
    std::optional<AudioChunk> chunk;
  };

  bool sound_open() const { return share_audio && !share_audio->closed; }

  std::optional<Outcome> try_branch(int index) {
    // The index is the enum's value. Values 0 to 3 are the sources picked in random order and
    // connection_gone is tried apart, so a new source has to go before it and widen the range in
    // select_session_event. A ready branch is consumed: its tick, event or chunk is taken out and
    // must be served.
    switch (static_cast<Branch>(index)) {
      case Branch::tick:
        if (stats_interval->take_if_due()) return Outcome(Branch::tick);
        return std::nullopt;
      case Branch::stop:
        if (auto seen = params.share_stop_rx.poll()) {
          Outcome out(Branch::stop);
          out.stop = seen;
          return out;
        }
        return std::nullopt;
      case Branch::room_event: {
        Outcome out(Branch::room_event);
        out.polled = room->events().poll(out.event);
        // An ended stream is passed on as an outcome, not treated as empty, because it ends the
        // share.
        if (out.polled == room::RoomEvents::Polled::empty) return std::nullopt;
        return out;
      }
      case Branch::audio: {
        if (!sound_open()) return std::nullopt;
        Outcome out(Branch::audio);
        out.received = share_audio->chunk_rx.try_receive(out.chunk);
        if (out.received == Received::empty) return std::nullopt;
        return out;
      }
      case Branch::connection_gone:
        if (connection_lost_at && Clock::now() >= connection_deadline())
          return Outcome(Branch::connection_gone);
        return std::nullopt;
    }
    return std::nullopt;
  }

  // Call only while connection_lost_at is set; it is dereferenced unchecked.
  Clock::time_point connection_deadline() const { return *connection_lost_at + platform.connection_grace; }

  // Tries the four branches from a random start, and waits when none is ready; a connection away past its
  // grace ends the wait first.
  Outcome select_session_event(std::minstd_rand& random) {
    std::uniform_int_distribution<int> start(0, 3);
    for (;;) {
      // Read before the sources are looked at. If an event is pushed after its source was found
      // empty, the generation has moved past `seen` and wait_until returns at once; read later,
      // that wake would be missed until the next tick.
      const std::uint64_t seen = waker->generation();
      // Tried first on each pass, so steady sound or events cannot put off the end of the grace.
      if (auto gone = try_branch(static_cast<int>(Branch::connection_gone))) return std::move(*gone);
      // A fixed order would let a source that is always ready hide those behind it, such as sound
      // hiding a stop. With s = 2 the order is room event, audio, tick, stop.
      const int s = start(random);
      for (int i = 0; i < 4; ++i)
        if (auto out = try_branch((s + i) % 4)) return std::move(*out);
      // Time makes a tick or the grace's end ready without anyone calling wake, so the sleep ends
      // at the earlier of the two.
      auto wake = stats_interval->next_due();
      if (connection_lost_at) wake = std::min(wake, connection_deadline());
      waker->wait_until(seen, wake);
    }
  }

  void serve_chunk(AudioChunk chunk) {
    ShareAudio& audio = *share_audio;
    room::AudioFrame frame;
    // Must be computed before the chunk is moved away below. A chunk of 960 interleaved samples in
    // 2 channels is 480 per channel; 0 channels gives 0 instead of a division by zero.
    frame.samples_per_channel =
        audio.channels ? static_cast<std::uint32_t>(chunk.size()) / audio.channels : 0;
    frame.samples = std::move(chunk);
    frame.sample_rate = audio.sample_rate;
    frame.channels = audio.channels;
    (void)audio.audio_source->capture(std::move(frame));  // an error goes with the frame
  }

  void run_loop() {
    std::minstd_rand random(std::random_device{}());
    for (;;) {
      Outcome out = select_session_event(random);
      switch (out.branch) {
        case Branch::tick:
          report_stats();
          break;
        case Branch::stop:
          // A closed channel means the handle was dropped, as after a start that timed out or when
          // a newer share took its place. A new value of false is no reason to end.
          if (*out.stop == ShareStopReceiver::Seen::closed || params.share_stop_rx.value()) return;
          break;
        case Branch::room_event:
          if (out.polled == room::RoomEvents::Polled::ended) {
            end_reason = "events-closed";
            log(log::Level::warn, "stream de eventos do Room encerrou");
            return;
          }
          if (out.event.kind == room::RoomEvent::Kind::disconnected) {
            const std::string name = disconnect_reason_name(out.event.disconnect_reason);
            end_reason = "disconnected:" + name;
            log(log::Level::warn, "sala desconectou: " + name);
            return;
          }
          // Repeated reconnecting events keep the first time, so the grace runs from the moment
          // the connection was first seen lost and is not extended.
          if (out.event.kind == room::RoomEvent::Kind::reconnecting && !connection_lost_at) {
            connection_lost_at = Clock::now();
            log(log::Level::warn, "room connection lost, reconnecting");
          } else if (out.event.kind == room::RoomEvent::Kind::reconnected && connection_lost_at) {
            connection_lost_at.reset();
            log(log::Level::info, "room connection back");
          }
          break;
        case Branch::connection_gone: {
          // Reported like a disconnect by the room itself, so the page gets
          // "disconnected:ConnectionTimeout" in the usual form.
          const std::string name =
              disconnect_reason_name(static_cast<int>(room::DisconnectReason::connection_timeout));
          end_reason = "disconnected:" + name;
          log(log::Level::warn,
              "room connection not back within " + std::to_string(platform.connection_grace.count()) + " ms");
          log(log::Level::warn, "sala desconectou: " + name);
          return;
        }
        case Branch::audio:
          if (out.received == Received::closed)
            share_audio->closed = true;  // the track stays published, silent
          else
            serve_chunk(std::move(*out.chunk));
          break;
      }
    }
  }

  void end() {
    // Needs a completed set_up, as the pump and the capture are used unchecked. The order follows
    // the frames' path: the sound is told to stop, the pump is flagged and joined so nothing more
    // is pushed, then the capture stops, and the room closes last.
    if (share_audio) share_audio->stop_tx.reset();
    pump_stop->store(true);
    pump_thread->stop();  // joins
    (void)capture_control->stop();
    room->close();
    // Has to precede the event, which moves end_reason away.
    log(log::Level::info, "encerrado: " + end_reason);
    if (params.app) {
      (void)params.app->emit_event(kShareEndedEvent,
                                   Json::parse(serialize_share_ended({std::move(end_reason)})));
    }
    // The stop receiver stays in the parameters, released after everything here.
    pump_thread.reset();
    // The tracks and the source are let go before their room. As long as the parameters live, a
    // handle still registered sees a receiver, and a new start is refused.
    capture_control.reset();
    share_audio.reset();
    video_track.reset();
    video_source.reset();
    room.reset();
    frame_slot.reset();
  }
};

}  // namespace

// Bits per second by output height, with inclusive limits and a higher rate from 60 fps up. A
// height of 1080 gets 5'000'000 at 30 fps and 8'000'000 at 60; 1440 at 30 fps gets 8'000'000.
std::uint64_t screen_max_bitrate(std::uint32_t h, std::uint32_t fps) {
  const bool high = fps >= 60;
  if (h <= 540) return high ? 2'500'000 : 1'500'000;
  if (h <= 900) return high ? 6'000'000 : 3'000'000;
  if (h <= 1200) return high ? 8'000'000 : 5'000'000;
  return high ? 12'000'000 : 8'000'000;
}

room::SimulcastLayer screen_simulcast_layer(std::uint32_t output_width, std::uint32_t output_height,
                                            std::uint32_t fps) {
  room::SimulcastLayer layer;
  // The lower layer is at most 640 wide and never wider than the output: an output 400 wide gets a
  // layer of 400.
  layer.width = even(std::min<std::uint32_t>(output_width, 640));
  if (output_width == 0) {
    layer.height = 360;
  } else {
    // Keeps the aspect ratio in whole numbers. 1920x1080 gives 1080 * 640 / 1920 = 360; 1366x768
    // gives 359, made even as 358. Very flat pictures get a height of 2, so the side never becomes
    // 0.
    const std::uint32_t q = static_cast<std::uint32_t>(output_height * layer.width) / output_width;
    layer.height = q < 3 ? 2 : even(q);
  }
  layer.max_bitrate = 500'000;
  // Held between 1 and 20: 0 fps becomes 1, 15 stays and 60 becomes 20.
  layer.max_framerate = static_cast<double>(std::min<std::uint32_t>(std::max<std::uint32_t>(fps, 1), 20));
  return layer;
}

room::VideoPublishOptions screen_publish_options(std::uint32_t output_width, std::uint32_t output_height,
                                                 std::uint32_t fps, bool hw_accel) {
  room::VideoPublishOptions options;
  options.max_bitrate = screen_max_bitrate(output_height, fps);
  options.max_framerate = static_cast<double>(std::max<std::uint32_t>(fps, 1));
  // Hardware encoding means H.264 in a single layer; otherwise VP8 is sent with one extra lower
  // layer. Codec, simulcast flag and layer list have to change together.
  options.codec = hw_accel ? room::VideoCodec::h264 : room::VideoCodec::vp8;
  options.simulcast = !hw_accel;
  if (!hw_accel) options.layers = {screen_simulcast_layer(output_width, output_height, fps)};
  options.degradation =
      fps < 60 ? room::Degradation::maintain_resolution : room::Degradation::maintain_framerate;
  return options;
}

std::string disconnect_reason_name(int reason) {
  // Indexed by the wire value, so the order must match room::DisconnectReason: 14 gives
  // "ConnectionTimeout". A number outside the table, such as 42, is returned as its digits.
  static constexpr std::array<const char*, 17> kNames = {
      "UnknownReason", "ClientInitiated", "DuplicateIdentity", "ServerShutdown",  "ParticipantRemoved",
      "RoomDeleted",   "StateMismatch",   "JoinFailure",       "Migration",       "SignalClose",
      "RoomClosed",    "UserUnavailable", "UserRejected",      "SipTrunkFailure", "ConnectionTimeout",
      "MediaFailure",  "AgentError"};
  if (reason >= 0 && reason < static_cast<int>(kNames.size())) return kNames[reason];
  return std::to_string(reason);
}

std::string serialize_share_ended(const NativeShareEnded& ended) {
  return Json{{"reason", ended.reason}}.dump();
}

void native_share_session(ShareSessionParams params, const SharePlatform& platform) {
  Session session(platform, params);
  // Comes before set_up, but set_up never looks at the stop channel. A stop sent during it stays
  // pending and is found in the loop.
  params.share_stop_rx.set_waker(session.waker);
  // On failure the start result has already been sent, and no end event follows since the share
  // never started.
  if (!session.set_up()) return;
  session.run_loop();
  session.end();
}

SharePlatform program_share_platform() {
  SharePlatform platform;
  platform.room_client = room::ffi_room_client();
  platform.start_audio = [](AudioCaptureParams params) { return start_audio_thread(std::move(params)); };
  platform.start_capture = [](CaptureItem item, std::uint32_t refresh_hz, std::uint32_t fps,
                              ShareCaptureFlags flags) {
    return start_share_capture(
        build_capture_settings(item, refresh_hz, fps, std::move(flags), x11_capture_support(),
                               [](std::string_view line) { log::info(kLogTarget, line); }));
  };
  platform.start_pump = [](FramePumpParams params) -> Result<std::unique_ptr<FramePump>> {
    // Turns the exception into a result, so set_up can undo the capture and the room and tell the
    // page why.
    try {
      return std::make_unique<FramePump>(std::move(params));
    } catch (const std::system_error& error) {
      return make_error(error.what());
    }
  };
  platform.log = [](log::Level level, const std::string& text) { log::write(level, kLogTarget, text); };
  return platform;
}

ShareSession default_share_session() {
  // Copies of the returned function share this one platform and keep it alive, including the copy
  // held by a detached share thread.
  auto platform = std::make_shared<SharePlatform>(program_share_platform());
  return [platform](ShareSessionParams params) { native_share_session(std::move(params), *platform); };
}

}  // namespace murvela::share
