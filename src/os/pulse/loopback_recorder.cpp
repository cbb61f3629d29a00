/*
 * Records chosen playback streams through one PulseAudio main loop, which is driven by the thread
 * that calls set_up() and read(), so the callbacks share the recorder's state without locks. A
 * sink input comes from the first listing or from on_event(), passes the filter in consider(), has
 * its sink looked up, and gets a monitor stream in on_sink(); on_data() then feeds the mixer.
 * Callbacks do not close a stream, they mark it as ended, and read() closes it after dispatching
 * and before mixing. set_up() must succeed before the first read().
 */
#include "os/pulse/loopback_recorder.h"

#include <pulse/pulseaudio.h>

#include <charconv>
#include <cstring>
#include <map>
#include <string>

#include "os/pulse/stream_mixer.h"

namespace murvela::os::pulse {
namespace {

constexpr pa_sample_spec kFormat{PA_SAMPLE_S16LE, 48000, 2};
constexpr std::chrono::seconds kSetUpLimit{5};

std::uint32_t process_of(const pa_sink_input_info& info) {
  const char* text =
      info.proplist ? pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
  std::uint32_t pid = 0;
  // The id stays 0 when the property is missing or does not start with a number.
  if (text) std::from_chars(text, text + std::strlen(text), pid);
  return pid;
}

class PulseRecorder : public LoopbackRecorder {
 public:
  explicit PulseRecorder(StreamFilter filter) : filter_(std::move(filter)) {}

  ~PulseRecorder() override {
    // Streams go before the context that carries them, and the context before the loop that runs
    // it. A set_up() that failed midway leaves some of these null.
    for (auto& [index, stream] : streams_) close_stream(*stream);
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    if (loop_) pa_mainloop_free(loop_);
  }

  // Each of the three waits has its own 5 second limit, so a slow server can hold this up for
  // about 15 seconds.
  Result<void> set_up() {
    loop_ = pa_mainloop_new();
    if (!loop_) return make_error("conexão com o servidor de áudio: sem memória");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Murvela");
    context_ = pa_context_new_with_proplist(pa_mainloop_get_api(loop_), "Murvela", props);
    pa_proplist_free(props);
    if (!context_) return make_error("conexão com o servidor de áudio: sem memória");
    // Set before connecting, so that no change of state goes unseen.
    pa_context_set_state_callback(context_, &PulseRecorder::on_context_state, this);
    // Never start a server of our own: with none running there is no sound to take.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return failure("conexão");
    if (!run_until([&] { return context_ready_ || context_failed_; }) || context_failed_)
      return failure("conexão");

    // Subscribing comes before listing, or a stream that starts between the two would be missed.
    // One reported by both is recognised in consider() by its index.
    pa_context_set_subscribe_callback(context_, &PulseRecorder::on_event, this);
    if (!wait(pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr)))
      return failure("inscrição nos fluxos de reprodução");
    if (!wait(pa_context_get_sink_input_info_list(context_, &PulseRecorder::on_sink_input, this)))
      return failure("lista dos fluxos de reprodução");
    return {};
  }

  bool read(std::vector<std::int16_t>& out, std::chrono::milliseconds timeout) override {
    // The loop counts in microseconds. This round may wait for the timeout; the rounds below take
    // whatever else is ready without waiting, until one dispatches nothing.
    if (pa_mainloop_prepare(loop_, static_cast<int>(timeout.count() * 1000)) < 0 ||
        pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
      context_failed_ = true;
    while (!context_failed_) {
      const int dispatched = pa_mainloop_iterate(loop_, 0, nullptr);
      if (dispatched < 0) context_failed_ = true;
      if (dispatched <= 0) break;
    }
    // Ended streams leave the mixer first, since their empty queues would hold the others back.
    // Sound already received from the rest is still mixed when the server is lost.
    drop_ended_streams();
    mixer_.mix(out);
    return !context_failed_;
  }

 private:
  // One tapped sink input. Its address is handed to the library as callback data, so it must stay
  // put until close_stream() has cut those ties.
  struct Stream {
    PulseRecorder* owner = nullptr;
    std::uint32_t sink_input = 0;
    // The device it played on when first seen; consider() compares it to notice a move.
    std::uint32_t sink = PA_INVALID_INDEX;
    pa_stream* stream = nullptr;
    pa_operation* sink_lookup = nullptr;  // kept so that a stream dropped before the answer is not called
    bool ended = false;
  };

  Error failure(const char* step) const {
    return make_error(std::string(step) +
                      " com o servidor de áudio: " + pa_strerror(pa_context_errno(context_)));
  }

  // The condition is checked before each round, and a round waits at most 100 ms, so the limit is
  // noticed even when the server sends nothing.
  template <typename Done>
  bool run_until(Done done) {
    const auto until = std::chrono::steady_clock::now() + kSetUpLimit;
    while (!done()) {
      if (std::chrono::steady_clock::now() >= until) return false;
      if (pa_mainloop_prepare(loop_, 100'000) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0)
        return false;
    }
    return true;
  }

  // Takes over the caller's reference to the operation and releases it. A cancelled operation
  // stops running too, so only the DONE state counts as success.
  bool wait(pa_operation* operation) {
    if (!operation) return false;
    const bool done = run_until(
        [&] { return context_failed_ || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; });
    const bool ok = done && !context_failed_ && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return ok;
  }

  static void on_context_state(pa_context* context, void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    switch (pa_context_get_state(context)) {
      case PA_CONTEXT_READY:
        recorder->context_ready_ = true;
        break;
      case PA_CONTEXT_FAILED:
      case PA_CONTEXT_TERMINATED:
        recorder->context_failed_ = true;
        break;
      default:
        break;
    }
  }

  static void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                       void* self) {
    auto* recorder = static_cast<PulseRecorder*>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
      if (auto found = recorder->streams_.find(index); found != recorder->streams_.end())
        found->second->ended = true;
      return;
    }
    // New and changed streams take the same path. Giving up the reference does not cancel the
    // request: the answer still reaches on_sink_input().
    if (pa_operation* op =
            pa_context_get_sink_input_info(context, index, &PulseRecorder::on_sink_input, self))
      pa_operation_unref(op);
  }

  static void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    // A reply is one call per entry, then a closing call with eol set and no entry; a negative eol
    // reports an error.
    if (eol != 0 || info == nullptr) return;
    static_cast<PulseRecorder*>(self)->consider(*info);
  }

  void consider(const pa_sink_input_info& info) {
    if (auto found = streams_.find(info.index); found != streams_.end()) {
      // A stream moved to another device is tapped there: its monitor stream cannot follow it.
      if (found->second->sink != info.sink) found->second->ended = true;
      return;
    }
    // A refused stream gets no entry here, so a later change event asks the filter about it again.
    if (!filter_(process_of(info))) return;
    auto stream = std::make_unique<Stream>();
    stream->owner = this;
    stream->sink_input = info.index;
    stream->sink = info.sink;
    Stream* raw = stream.get();
    streams_.emplace(info.index, std::move(stream));
    // Added before any sound can arrive, because the mixer ignores samples of a stream it does not
    // know.
    mixer_.add(info.index);
    raw->sink_lookup = pa_context_get_sink_info_by_index(context_, info.sink, &PulseRecorder::on_sink, raw);
    if (!raw->sink_lookup) raw->ended = true;
  }

  static void on_sink(pa_context* context, const pa_sink_info* info, int eol, void* data) {
    if (eol != 0 || info == nullptr) return;
    auto* s = static_cast<Stream*>(data);
    // The stream may have ended while the lookup was under way.
    if (s->ended || s->stream) return;
    s->stream = pa_stream_new(context, "Murvela loopback", &kFormat, nullptr);
    if (!s->stream) {
      s->ended = true;
      return;
    }
    // Narrows the recording to this sink input instead of all that the device plays; it has to be
    // set before connecting.
    pa_stream_set_monitor_stream(s->stream, s->sink_input);
    pa_stream_set_read_callback(s->stream, &PulseRecorder::on_data, s);
    pa_stream_set_state_callback(s->stream, &PulseRecorder::on_stream_state, s);
    pa_buffer_attr attributes;
    // All bits set leaves a field to the server's default.
    std::memset(&attributes, 0xFF, sizeof attributes);
    // 480 frames of 2 channels with 2 bytes each.
    attributes.fragsize = 1920;  // 10 ms
    // The server also accepts a source's index, written in decimal, where it expects a name.
    const std::string source = std::to_string(info->monitor_source);
    if (pa_stream_connect_record(
            s->stream, source.c_str(), &attributes,
            static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY)) < 0)
      s->ended = true;
  }

  static void on_stream_state(pa_stream* stream, void* data) {
    const auto state = pa_stream_get_state(stream);
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<Stream*>(data)->ended = true;
  }

  static void on_data(pa_stream* stream, std::size_t, void* data) {
    auto* s = static_cast<Stream*>(data);
    const void* bytes = nullptr;
    std::size_t size = 0;
    while (pa_stream_readable_size(stream) > 0) {
      // A size of 0 means the buffer is empty and there is nothing to drop. A hole has a size but
      // no bytes, and must be dropped like sound or the loop would meet it again.
      if (pa_stream_peek(stream, &bytes, &size) < 0 || size == 0) return;
      // A hole in the stream is silence.
      if (bytes) {
        s->owner->mixer_.push(s->sink_input, static_cast<const std::int16_t*>(bytes), size / 2);
      } else {
        // As many zeros as the hole had samples keep this stream in step with the others.
        const std::vector<std::int16_t> silence(size / 2, 0);
        s->owner->mixer_.push(s->sink_input, silence.data(), silence.size());
      }
      pa_stream_drop(stream);
    }
  }

  static void close_stream(Stream& s) {
    if (s.sink_lookup) {
      // Keeps a late answer from reaching on_sink() with a Stream that has been freed.
      if (pa_operation_get_state(s.sink_lookup) == PA_OPERATION_RUNNING) pa_operation_cancel(s.sink_lookup);
      pa_operation_unref(s.sink_lookup);
      s.sink_lookup = nullptr;
    }
    if (!s.stream) return;
    // Disconnecting changes the stream's state, so the callbacks are taken off first.
    pa_stream_set_read_callback(s.stream, nullptr, nullptr);
    pa_stream_set_state_callback(s.stream, nullptr, nullptr);
    pa_stream_disconnect(s.stream);
    pa_stream_unref(s.stream);
    s.stream = nullptr;
  }

  void drop_ended_streams() {
    for (auto it = streams_.begin(); it != streams_.end();) {
      if (!it->second->ended) {
        ++it;
        continue;
      }
      close_stream(*it->second);
      mixer_.remove(it->first);
      it = streams_.erase(it);
    }
  }

  StreamFilter filter_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  bool context_ready_ = false;
  // Never reset: once it is set, every later read() answers false.
  bool context_failed_ = false;
  // Keyed by sink input index, the number the mixer knows the stream by as well.
  std::map<std::uint32_t, std::unique_ptr<Stream>> streams_;
  StreamMixer mixer_;
};

}  // namespace

Result<std::unique_ptr<LoopbackRecorder>> open_loopback_recorder(StreamFilter filter) {
  auto recorder = std::make_unique<PulseRecorder>(std::move(filter));
  // On failure the recorder's destructor releases whatever set_up() had made.
  if (auto ready = recorder->set_up(); !ready) return ready.take_error();
  return std::unique_ptr<LoopbackRecorder>(std::move(recorder));
}

}  // namespace murvela::os::pulse
