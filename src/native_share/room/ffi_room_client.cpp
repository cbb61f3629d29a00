/*
 * Joins a room and publishes screen video and sound through a library loaded at run time, by
 * sending it serialized protobuf requests and sorting the events its threads send back. A connect
 * loads the library if needed and turns the handles in the answer into a Room, which makes the
 * sources, tracks and publications. Some requests are answered in place; the others carry an id,
 * and the calling thread sleeps until dispatch stores the event with that id. Callers and library
 * threads share the tables of answers, abandoned ids and rooms under one mutex.
 */
#include "native_share/room/ffi_room_client.h"

#include <dlfcn.h>
#include <livekit_ffi.pb.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "native_share/room/library_cores.h"
#include "native_share/room/library_encoding.h"
#include "native_share/room/token_scrub.h"
#include "native_share/thread_name.h"
#include "os/thread_capabilities.h"

namespace murvela::share::room {
namespace {

namespace lk = livekit::proto;
using Clock = std::chrono::steady_clock;

// A request that the library answers through its callback waits at most this long, so a library that never
// answers cannot hold the share's thread for good.
constexpr std::chrono::seconds kLongestAnswer{90};

using InitializeFn = void (*)(void (*)(const std::uint8_t*, std::size_t), bool, const char*, const char*);
using RequestFn = std::uint64_t (*)(const std::uint8_t*, std::size_t, const std::uint8_t**, std::size_t*);
using DropHandleFn = bool (*)(std::uint64_t);

// dlerror hands out its text once and then clears it, so this is called right after the failed
// dlopen. It can return null, which a std::string can't be built from, hence the fallback word.
std::string dl_text() {
  const char* text = dlerror();
  return text ? text : "dlopen";
}

// The one loaded library of the process and the routing of what its threads call back with.
class FfiLibrary {
 public:
  // The mutex is held for the whole load, so two first connects at once cannot load the library
  // twice: the second waits and gets the first one's result. A failure is kept too, and later
  // calls return its text without trying again.
  static Result<FfiLibrary*> get() {
    static std::mutex mutex;
    static FfiLibrary* library = nullptr;
    static std::string failure;
    std::lock_guard lock(mutex);
    if (library) return library;
    if (!failure.empty()) return make_error(failure);
    // Until the release below, a failed open frees this object. open can fail only before it calls
    // initialize, so no library thread is left with a pointer to it.
    auto loaded = std::unique_ptr<FfiLibrary>(new FfiLibrary);
    // Loaded on a thread of its own: the threads the library starts take their creator's name, and the
    // library's must not pass for the share's, which all end with the share. They take its capabilities too:
    // the library's media threads ask for real-time scheduling, which only a privileged process gets, and
    // there its encoder's spinning threads would starve the library's own network and signalling threads on a
    // machine of few cores. Without the capability they run as they do for an ordinary user.
    Result<void> opened;
    std::thread([&] {
      name_this_thread("room-client");
      // Should the drop fail, the library loads all the same: only its threads' scheduling differs.
      (void)os::drop_thread_nice_capability();
      opened = loaded->open();
    }).join();
    if (!opened) {
      failure = opened.error();
      return make_error(failure);
    }
    library = loaded.release();  // the library's threads outlive every share; it stays for the process
    return library;
  }

  // Sends one message and parses the reply that the call itself returns. For work that takes
  // longer, this reply gives the async id, and the outcome comes later through wait_callback.
  Result<lk::FfiResponse> request(const lk::FfiRequest& request) {
    const std::string bytes = request.SerializeAsString();
    const std::uint8_t* answer = nullptr;
    std::size_t answer_size = 0;
    const std::uint64_t handle =
        request_(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &answer, &answer_size);
    if (handle == 0) return make_error("a biblioteca da sala recusou o pedido");
    lk::FfiResponse response;
    // The reply lies in memory that the library lends through the handle, so it is parsed into a
    // message of our own before the handle is dropped.
    const bool parsed = response.ParseFromArray(answer, static_cast<int>(answer_size));
    drop_handle_(handle);
    if (!parsed) return make_error("resposta ilegível da biblioteca da sala");
    return response;
  }

  // An unset handle field reads as 0 in protobuf, so dropping one does nothing.
  void drop(std::uint64_t handle) {
    if (handle != 0) drop_handle_(handle);
  }

  // One counter serves the whole process because all rooms share the callbacks_ table; two pending
  // requests with the same id could take each other's answer.
  std::uint64_t next_async_id() { return next_async_id_.fetch_add(1); }

  // The callback event with the id, or none when none came in time.
  std::optional<lk::FfiEvent> wait_callback(std::uint64_t async_id, Clock::duration limit) {
    // The callback may arrive before the caller gets here. dispatch has then stored it already,
    // the predicate is true at once and nothing is missed. The predicate also covers wakes meant
    // for another id.
    std::unique_lock lock(mutex_);
    const bool came = changed_.wait_for(lock, limit, [&] { return callbacks_.count(async_id) != 0; });
    if (!came) {
      // Marked under the same lock as the last look at the table, so no answer can slip in
      // between. Without the mark a late answer would stay in callbacks_ for good.
      abandoned_.insert(async_id);
      return std::nullopt;
    }
    auto node = callbacks_.extract(async_id);
    return std::move(node.mapped());
  }

  void watch_room(std::uint64_t room_handle, std::shared_ptr<RoomEvents> events) {
    std::lock_guard lock(mutex_);
    rooms_[room_handle] = std::move(events);
  }
  void forget_room(std::uint64_t room_handle) {
    std::lock_guard lock(mutex_);
    rooms_.erase(room_handle);
  }

 private:
  FfiLibrary() = default;

  Result<void> open() {
    // The stand-ins for the addon's Node-API imports go first, into the global scope, so the library
    // resolves.
    if (!dlopen(MURVELA_NAPI_SHIM, RTLD_NOW | RTLD_GLOBAL))
      return make_error("biblioteca da sala não carregou: " + dl_text());
    void* library = dlopen(MURVELA_ROOM_CLIENT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return make_error("biblioteca da sala não carregou: " + dl_text());
    auto initialize = reinterpret_cast<InitializeFn>(dlsym(library, "livekit_ffi_initialize"));
    request_ = reinterpret_cast<RequestFn>(dlsym(library, "livekit_ffi_request"));
    drop_handle_ = reinterpret_cast<DropHandleFn>(dlsym(library, "livekit_ffi_drop_handle"));
    // All three symbols are checked here once, so the other methods call through the pointers
    // without a check.
    if (!initialize || !request_ || !drop_handle_)
      return make_error("biblioteca da sala sem a interface esperada");
    // Before it starts anything, so that its WebRTC counts the cores through the program.
    answer_core_count_for(loaded_object_base(reinterpret_cast<const void*>(initialize)));
    // Set before initialize hands on_event to the library, whose threads may call it from then on.
    instance_ = this;
    // Its own log lines are taken and dropped: they may quote the connection's address with its token.
    initialize(&FfiLibrary::on_event, true, "cpp", "0.1");
    return {};
  }

  // The callback's signature has no room for an object, so it is static and finds the library
  // through instance_. The bytes are parsed into a message of its own, because dispatch may keep
  // the event after this call returns. Bytes that don't parse are dropped.
  static void on_event(const std::uint8_t* data, std::size_t size) {
    lk::FfiEvent event;
    if (!event.ParseFromArray(data, static_cast<int>(size))) return;
    instance_->dispatch(std::move(event));
  }

  // Finds the id that ties an event to its waiting request. A new kind of asynchronous request
  // needs its case here: without it dispatch drops the answer and the caller waits out its whole
  // limit.
  static std::optional<std::uint64_t> callback_id(const lk::FfiEvent& event) {
    switch (event.message_case()) {
      case lk::FfiEvent::kConnect:
        return event.connect().async_id();
      case lk::FfiEvent::kDisconnect:
        return event.disconnect().async_id();
      case lk::FfiEvent::kPublishTrack:
        return event.publish_track().async_id();
      case lk::FfiEvent::kCaptureAudioFrame:
        return event.capture_audio_frame().async_id();
      case lk::FfiEvent::kGetStats:
        return event.get_stats().async_id();
      default:
        return std::nullopt;
    }
  }

  // Splits events two ways: room events go to the RoomEvents registered for their handle, and
  // answers go to the table that wait_callback watches. Events that fit neither are dropped.
  void dispatch(lk::FfiEvent event) {
    if (event.message_case() == lk::FfiEvent::kRoomEvent) {
      // The pointer is copied under the lock and used outside it, so push and end run without
      // mutex_ held, and a close on another thread cannot destroy the object in the middle of a
      // push.
      std::shared_ptr<RoomEvents> events;
      {
        std::lock_guard lock(mutex_);
        if (auto found = rooms_.find(event.room_event().room_handle()); found != rooms_.end())
          events = found->second;
      }
      if (!events) return;
      const auto& room_event = event.room_event();
      if (room_event.has_eos()) {
        events->end();
      } else if (room_event.has_disconnected()) {
        events->push({RoomEvent::Kind::disconnected, static_cast<int>(room_event.disconnected().reason())});
      } else if (room_event.has_reconnecting()) {
        events->push({RoomEvent::Kind::reconnecting});
      } else if (room_event.has_reconnected()) {
        events->push({RoomEvent::Kind::reconnected});
      } else {
        // Other room events still go in, as a default RoomEvent without their content.
        events->push({});
      }
      return;
    }
    const auto id = callback_id(event);
    if (!id) return;
    {
      std::lock_guard lock(mutex_);
      // erase returns the number of ids it removed. A 1 means the caller gave up, so the late
      // answer is thrown away and its mark goes with it.
      if (abandoned_.erase(*id)) return;
      callbacks_.emplace(*id, std::move(event));
    }
    // Waiters for different ids share this condition variable; notify_one could wake the wrong one
    // and leave the right one asleep until its limit.
    changed_.notify_all();
  }

  static inline FfiLibrary* instance_ = nullptr;
  RequestFn request_ = nullptr;
  DropHandleFn drop_handle_ = nullptr;
  std::atomic<std::uint64_t> next_async_id_{1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, lk::FfiEvent> callbacks_;
  std::set<std::uint64_t> abandoned_;
  std::map<std::uint64_t, std::shared_ptr<RoomEvents>> rooms_;
};

// One owned handle of the library, dropped with this object.
class OwnedHandle {
 public:
  OwnedHandle(FfiLibrary& library, std::uint64_t id) : library_(library), id_(id) {}
  // A copy would drop the same handle twice.
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { library_.drop(id_); }
  std::uint64_t id() const { return id_; }

 private:
  FfiLibrary& library_;
  std::uint64_t id_;
};

class FfiVideoSource final : public VideoSource {
 public:
  FfiVideoSource(FfiLibrary& library, std::uint64_t handle) : library_(library), handle_(library, handle) {}

  // Sends the addresses of the planes, not their pixels. The outcome is ignored: a refused frame
  // is lost, and the next capture is a fresh try.
  void capture(const I420View& frame) override {
    lk::FfiRequest request;
    auto* capture = request.mutable_capture_video_frame();
    capture->set_source_handle(handle_.id());
    capture->set_rotation(lk::VIDEO_ROTATION_0);
    capture->set_timestamp_us(capture_timestamp_us(frame.timestamp_us));
    auto* buffer = capture->mutable_buffer();
    buffer->set_type(lk::I420);
    buffer->set_width(frame.width);
    buffer->set_height(frame.height);
    buffer->set_data_ptr(reinterpret_cast<std::uintptr_t>(frame.y));
    buffer->set_stride(frame.stride_y);
    // Rounded up so that an odd last row keeps its chroma: 1081 rows give 541.
    const std::uint32_t chroma_rows = (frame.height + 1) / 2;
    const struct {
      const std::uint8_t* data;
      std::uint32_t stride;
      std::uint32_t rows;
    } planes[] = {{frame.y, frame.stride_y, frame.height},
                  {frame.u, frame.stride_u, chroma_rows},
                  {frame.v, frame.stride_v, chroma_rows}};
    for (const auto& plane : planes) {
      auto* component = buffer->add_components();
      component->set_data_ptr(reinterpret_cast<std::uintptr_t>(plane.data));
      component->set_stride(plane.stride);
      // The size counts whole strides, padding included: 540 rows with a stride of 1024 make
      // 552,960 bytes, even if the picture uses only 960 of each row.
      component->set_size(plane.stride * plane.rows);
    }
    (void)library_.request(request);  // the library copies the picture before it answers
  }

  std::uint64_t handle() const { return handle_.id(); }

 private:
  FfiLibrary& library_;
  OwnedHandle handle_;
};

class FfiAudioSource final : public AudioSource {
 public:
  FfiAudioSource(FfiLibrary& library, std::uint64_t handle) : library_(library), handle_(library, handle) {}

  // Holds the caller until the library reports the frame as taken or failed, or kLongestAnswer
  // runs out. A refused request, a missing answer and an answer with an error each come back as an
  // error.
  Result<void> capture(AudioFrame frame) override {
    const std::uint64_t id = library_.next_async_id();
    lk::FfiRequest request;
    auto* capture = request.mutable_capture_audio_frame();
    capture->set_source_handle(handle_.id());
    capture->set_request_async_id(id);
    auto* buffer = capture->mutable_buffer();
    buffer->set_data_ptr(reinterpret_cast<std::uintptr_t>(frame.samples.data()));
    buffer->set_num_channels(frame.channels);
    buffer->set_sample_rate(frame.sample_rate);
    buffer->set_samples_per_channel(frame.samples_per_channel);
    auto sent = library_.request(request);
    if (!sent) return sent.take_error();
    // The samples stay alive here until the library says it has taken them.
    auto done = library_.wait_callback(sent->capture_audio_frame().async_id(), kLongestAnswer);
    if (!done) return make_error("a fonte de áudio não respondeu");
    if (done->capture_audio_frame().has_error()) return make_error(done->capture_audio_frame().error());
    return {};
  }

  std::uint64_t handle() const { return handle_.id(); }

 private:
  FfiLibrary& library_;
  OwnedHandle handle_;
};

class FfiTrack final : public LocalTrack {
 public:
  FfiTrack(FfiLibrary& library, std::uint64_t handle) : handle_(library, handle) {}
  std::uint64_t handle() const { return handle_.id(); }

 private:
  OwnedHandle handle_;
};

// The names follow the type strings of the WebRTC statistics API. A message with no case set, or
// with one not listed, gives an empty string.
std::string stats_type(lk::RtcStats::StatsCase which) {
  switch (which) {
    case lk::RtcStats::kCodec:
      return "codec";
    case lk::RtcStats::kInboundRtp:
      return "inbound-rtp";
    case lk::RtcStats::kOutboundRtp:
      return "outbound-rtp";
    case lk::RtcStats::kRemoteInboundRtp:
      return "remote-inbound-rtp";
    case lk::RtcStats::kRemoteOutboundRtp:
      return "remote-outbound-rtp";
    case lk::RtcStats::kMediaSource:
      return "media-source";
    case lk::RtcStats::kMediaPlayout:
      return "media-playout";
    case lk::RtcStats::kPeerConnection:
      return "peer-connection";
    case lk::RtcStats::kDataChannel:
      return "data-channel";
    case lk::RtcStats::kTransport:
      return "transport";
    case lk::RtcStats::kCandidatePair:
      return "candidate-pair";
    case lk::RtcStats::kLocalCandidate:
      return "local-candidate";
    case lk::RtcStats::kRemoteCandidate:
      return "remote-candidate";
    case lk::RtcStats::kCertificate:
      return "certificate";
    case lk::RtcStats::kStream:
      return "stream";
    case lk::RtcStats::kTrack:
      return "track";
    default:
      return "";
  }
}

// Besides the reason for no limit, a value unknown to this switch also reads as none.
std::string limitation_text(lk::QualityLimitationReason reason) {
  switch (reason) {
    case lk::LIMITATION_CPU:
      return "cpu";
    case lk::LIMITATION_BANDWIDTH:
      return "bandwidth";
    case lk::LIMITATION_OTHER:
      return "other";
    default:
      return "none";
  }
}

// Detail fields are filled for outbound RTP, which describes what this side sends. Other entries
// carry their type and the defaults, so a reader must check type before using the numbers.
StatsEntry stats_entry(const lk::RtcStats& stats) {
  StatsEntry entry;
  entry.type = stats_type(stats.stats_case());
  if (stats.stats_case() != lk::RtcStats::kOutboundRtp) return entry;
  const auto& rtp = stats.outbound_rtp();
  entry.kind = rtp.stream().kind();
  const auto& out = rtp.outbound();
  entry.active = out.active();
  entry.rid = out.rid();
  entry.frame_width = out.frame_width();
  entry.frame_height = out.frame_height();
  entry.frames_per_second = out.frames_per_second();
  entry.target_bitrate = out.target_bitrate();
  entry.encoder_implementation = out.encoder_implementation();
  entry.quality_limitation_reason = limitation_text(out.quality_limitation_reason());
  return entry;
}

class FfiRoom final : public Room {
 public:
  FfiRoom(FfiLibrary& library, std::uint64_t room, std::uint64_t participant)
      : library_(library),
        room_(std::make_unique<OwnedHandle>(library, room)),
        participant_(std::make_unique<OwnedHandle>(library, participant)),
        events_(std::make_shared<RoomEvents>()) {
    // Registered before the library is told that the room is ready for events, because dispatch
    // drops events for a handle it can't find.
    library_.watch_room(room, events_);
    lk::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(room);
    (void)library_.request(ready);
  }
  ~FfiRoom() override { close(); }

  RoomEvents& events() override { return *events_; }

  // Like the other new_ methods, sends one request that is answered in place and wraps the handle
  // from the reply in an object that drops it when its last owner lets go.
  Result<std::shared_ptr<VideoSource>> new_video_source(std::uint32_t width, std::uint32_t height,
                                                        bool screencast) override {
    lk::FfiRequest request;
    auto* source = request.mutable_new_video_source();
    source->set_type(lk::VIDEO_SOURCE_NATIVE);
    source->mutable_resolution()->set_width(width);
    source->mutable_resolution()->set_height(height);
    source->set_is_screencast(screencast);
    auto response = library_.request(request);
    if (!response) return response.take_error();
    return std::shared_ptr<VideoSource>(
        std::make_shared<FfiVideoSource>(library_, response->new_video_source().source().handle().id()));
  }

  Result<std::shared_ptr<LocalTrack>> new_video_track(const std::string& name, VideoSource& source) override {
    lk::FfiRequest request;
    request.mutable_create_video_track()->set_name(name);
    // The cast is unchecked: the source must come from this client's new_video_source, and another
    // VideoSource would be undefined behaviour. The same holds for the audio source and track
    // casts below.
    request.mutable_create_video_track()->set_source_handle(static_cast<FfiVideoSource&>(source).handle());
    auto response = library_.request(request);
    if (!response) return response.take_error();
    return std::shared_ptr<LocalTrack>(
        std::make_shared<FfiTrack>(library_, response->create_video_track().track().handle().id()));
  }

  Result<void> publish_video(LocalTrack& track, const VideoPublishOptions& options) override {
    lk::TrackPublishOptions publish;
    publish.mutable_video_encoding()->set_max_bitrate(options.max_bitrate);
    publish.mutable_video_encoding()->set_max_framerate(library_max_framerate(options));
    publish.set_video_codec(options.codec == VideoCodec::h264 ? lk::H264 : lk::VP8);
    // The library makes its own lower layer when simulcast is on (half the size, a third of the frame rate);
    // its options take no list of layers.
    publish.set_simulcast(options.simulcast);
    publish.set_source(lk::SOURCE_SCREENSHARE);
    // Decides what the encoder gives up when processor or network fall short: with
    // maintain_framerate the picture shrinks, otherwise it keeps its size and the frame rate
    // falls.
    publish.set_degradation_preference(options.degradation == Degradation::maintain_framerate
                                           ? lk::DEGRADATION_PREFERENCE_MAINTAIN_FRAMERATE
                                           : lk::DEGRADATION_PREFERENCE_MAINTAIN_RESOLUTION);
    return publish_track(track, publish);
  }

  Result<std::shared_ptr<AudioSource>> new_audio_source(std::uint32_t sample_rate, std::uint32_t channels,
                                                        std::uint32_t queue_ms) override {
    lk::FfiRequest request;
    auto* source = request.mutable_new_audio_source();
    source->set_type(lk::AUDIO_SOURCE_NATIVE);
    // These filters are made for a voice at a microphone and would distort shared sound such as
    // music.
    source->mutable_options()->set_echo_cancellation(false);
    source->mutable_options()->set_noise_suppression(false);
    source->mutable_options()->set_auto_gain_control(false);
    source->set_sample_rate(sample_rate);
    source->set_num_channels(channels);
    source->set_queue_size_ms(queue_ms);
    auto response = library_.request(request);
    if (!response) return response.take_error();
    return std::shared_ptr<AudioSource>(
        std::make_shared<FfiAudioSource>(library_, response->new_audio_source().source().handle().id()));
  }

  Result<std::shared_ptr<LocalTrack>> new_audio_track(const std::string& name, AudioSource& source) override {
    lk::FfiRequest request;
    request.mutable_create_audio_track()->set_name(name);
    request.mutable_create_audio_track()->set_source_handle(static_cast<FfiAudioSource&>(source).handle());
    auto response = library_.request(request);
    if (!response) return response.take_error();
    return std::shared_ptr<LocalTrack>(
        std::make_shared<FfiTrack>(library_, response->create_audio_track().track().handle().id()));
  }

  Result<void> publish_audio(LocalTrack& track) override {
    lk::TrackPublishOptions publish;
    publish.set_source(lk::SOURCE_SCREENSHARE_AUDIO);
    return publish_track(track, publish);
  }

  // Waits at most limit, where the other asynchronous calls use kLongestAnswer. An answer that
  // comes later is discarded by dispatch and can't reach the next call, which has its own id.
  Result<std::vector<StatsEntry>> track_stats(LocalTrack& track, std::chrono::milliseconds limit) override {
    const std::uint64_t id = library_.next_async_id();
    lk::FfiRequest request;
    request.mutable_get_stats()->set_track_handle(static_cast<FfiTrack&>(track).handle());
    request.mutable_get_stats()->set_request_async_id(id);
    auto sent = library_.request(request);
    if (!sent) return sent.take_error();
    auto answer = library_.wait_callback(sent->get_stats().async_id(), limit);
    if (!answer) return make_error("sem resposta das estatísticas");
    const auto& stats = answer->get_stats();
    if (stats.has_error()) return make_error(stats.error());
    std::vector<StatsEntry> entries;
    entries.reserve(stats.stats_size());
    for (const auto& one : stats.stats()) entries.push_back(stats_entry(one));
    return entries;
  }

  // room_ doubles as the open flag: it is null after the first close, so a second call, such as
  // the destructor's, returns at once. participant_ is reset too, and publish_track dereferences
  // it, so no publish may follow or overlap a close.
  void close() override {
    if (!room_) return;
    const std::uint64_t id = library_.next_async_id();
    lk::FfiRequest request;
    request.mutable_disconnect()->set_room_handle(room_->id());
    request.mutable_disconnect()->set_request_async_id(id);
    request.mutable_disconnect()->set_reason(lk::CLIENT_INITIATED);
    // A refused or unanswered disconnect doesn't stop the cleanup below; a missing answer delays
    // it by up to kLongestAnswer.
    if (auto sent = library_.request(request))
      (void)library_.wait_callback(sent->disconnect().async_id(), kLongestAnswer);
    // Needs the id, so it runs before the room handle is reset. The end comes last and closes the
    // event stream even when the library sent no end of its own.
    library_.forget_room(room_->id());
    participant_.reset();
    room_.reset();
    events_->end();
  }

 private:
  // The common path of both publish methods: the participant handle says who publishes, the track
  // handle what. Success means that the library confirmed the publication, not just that it
  // accepted the request.
  Result<void> publish_track(LocalTrack& track, const lk::TrackPublishOptions& options) {
    const std::uint64_t id = library_.next_async_id();
    lk::FfiRequest request;
    auto* publish = request.mutable_publish_track();
    publish->set_local_participant_handle(participant_->id());
    publish->set_track_handle(static_cast<FfiTrack&>(track).handle());
    *publish->mutable_options() = options;
    publish->set_request_async_id(id);
    auto sent = library_.request(request);
    if (!sent) return sent.take_error();
    auto answer = library_.wait_callback(sent->publish_track().async_id(), kLongestAnswer);
    if (!answer) return make_error("a publicação não respondeu");
    const auto& published = answer->publish_track();
    if (published.has_error()) return make_error(published.error());
    library_.drop(published.publication().handle().id());  // the track stays published
    return {};
  }

  FfiLibrary& library_;
  std::unique_ptr<OwnedHandle> room_;
  std::unique_ptr<OwnedHandle> participant_;
  std::shared_ptr<RoomEvents> events_;
};

class FfiRoomClient final : public RoomClient {
 public:
  Result<std::unique_ptr<Room>> connect(const std::string& url, const std::string& token) override {
    auto library = FfiLibrary::get();
    if (!library) return library.take_error();
    FfiLibrary& ffi = **library;
    const std::uint64_t id = ffi.next_async_id();
    lk::FfiRequest request;
    auto* connect = request.mutable_connect();
    connect->set_url(url);
    connect->set_token(token);
    // The call marks the options as present in the message while their fields stay unset.
    connect->mutable_options();  // the client's defaults
    connect->set_request_async_id(id);
    auto sent = ffi.request(request);
    if (!sent) return sent.take_error();
    auto answer = ffi.wait_callback(sent->connect().async_id(), kLongestAnswer);
    if (!answer) return make_error("a sala não respondeu");
    const auto& connected = answer->connect();
    // The error text may quote the token, so scrub_token gets both before the text goes to the
    // caller.
    if (connected.has_error()) return make_error(scrub_token(connected.error(), token));
    for (const auto& other : connected.result().participants()) {  // the share follows nobody else
      // Handles in the answer belong to the receiver. Without these drops the library would keep
      // an object for each other participant and publication.
      ffi.drop(other.participant().handle().id());
      for (const auto& publication : other.publications()) ffi.drop(publication.handle().id());
    }
    // The two handles not dropped above pass to FfiRoom, which drops them on close.
    return std::unique_ptr<Room>(std::make_unique<FfiRoom>(
        ffi, connected.result().room().handle().id(), connected.result().local_participant().handle().id()));
  }
};

}  // namespace

std::unique_ptr<RoomClient> ffi_room_client() { return std::make_unique<FfiRoomClient>(); }

}  // namespace murvela::share::room
