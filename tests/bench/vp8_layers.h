#pragma once

// libvpx encoding a VP8 share's two layers the way the room library's WebRTC sends them, live, beside the
// share's own capture and pump: the floor a share's whole cost is held against.
//
// The layers are the library's own. Its top layer is the shared picture at the share's frame rate (never
// below 3) and maximum bitrate; its one screen-share layer below is half the size at 3 frames a second with
// a sixteenth of the bitrate per frame (150 kbit/s at least). The two rates differ, so WebRTC's simulcast
// adapter runs one libvpx encoder per layer, drops the small layer's frames down to its rate before scaling
// them (box filter), and configures each encoder as its VP8 wrapper does in realtime: three temporal layers
// with error resilience, constant bitrate, speed -6, one token partition; for screen content no frame
// dropping, quantizer 12 to 56, static threshold 100, screen content mode 2 and no denoising; for video (a
// share of 60 fps or more) frame dropping, quantizer 2 to 56 and the top layer denoised.
//
// Threads: WebRTC gives each encoder 3 from 1280x960 up (2 above 640x480) on a machine of 6 cores or more,
// and 8 from 1920x1080 up above 8 cores, which the program keeps the library from seeing (library_cores.h).
// The floor encodes on one unless MURVELA_FLOOR_THREADS=webrtc asks for WebRTC's count: the system's libvpx
// (1.12) waits for its row threads by spinning, and on a loaded machine that costs several times the
// encoding itself, so a floor with threads would say more about the machine's load than about libvpx.
#include <dirent.h>
#include <libyuv/scale.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "native_share/frame_pump.h"
#include "native_share/i420_frame.h"
#include "native_share/room/library_encoding.h"

namespace murvela::bench {

struct Vp8LayerSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint32_t kbps = 0;
  bool screen = true;  // screen content; below 60 fps a share is, from 60 on it is ordinary video
  bool top = true;     // only the top layer is denoised when it is video
};

// A share's top bitrate in kbit/s by its height and frame rate.
inline std::uint32_t share_top_kbps(std::uint32_t height, std::uint32_t fps) {
  const bool fast = fps >= 60;
  if (height <= 540) return fast ? 2'500 : 1'500;
  if (height <= 900) return fast ? 6'000 : 3'000;
  if (height <= 1200) return fast ? 8'000 : 5'000;
  return fast ? 12'000 : 8'000;
}

// The top layer, then the library's screen-share layer.
inline std::vector<Vp8LayerSpec> library_layers(std::uint32_t width, std::uint32_t height,
                                                std::uint32_t fps) {
  const std::uint32_t top_fps = std::max<std::uint32_t>(fps, 3);
  const std::uint32_t top_kbps = share_top_kbps(height, fps);
  const std::uint32_t small_kbps = std::max<std::uint32_t>(150, top_kbps / (4 * (top_fps / 3)));
  const bool screen = fps < 60;
  return {{width, height, top_fps, top_kbps, screen, true},
          {width / 2, height / 2, 3, small_kbps, screen, false}};
}

// libvpx threads as WebRTC's VP8 wrapper gives them on a desktop machine.
inline unsigned webrtc_vp8_threads(std::uint32_t width, std::uint32_t height, long cores) {
  return share::room::library_vp8_threads(width, height, cores);
}

// One layer's encoder, configured as WebRTC configures a single-stream VP8 encoder in realtime, for screen
// content or for video.
class Vp8Layer {
 public:
  explicit Vp8Layer(const Vp8LayerSpec& spec) : spec_(spec) {
    vpx_codec_enc_cfg_t cfg{};
    vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0);
    cfg.g_w = spec.width;
    cfg.g_h = spec.height;
    cfg.g_timebase = {1, kRtpHz};
    cfg.g_lag_in_frames = 0;
    cfg.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;  // temporal layers
    cfg.g_pass = VPX_RC_ONE_PASS;
    const char* threads = std::getenv("MURVELA_FLOOR_THREADS");
    cfg.g_threads = threads && std::string(threads) == "webrtc"
                        ? webrtc_vp8_threads(spec.width, spec.height, ::sysconf(_SC_NPROCESSORS_ONLN))
                        : 1;
    cfg.rc_dropframe_thresh = spec.screen ? 0 : 30;
    cfg.rc_end_usage = VPX_CBR;
    cfg.rc_resize_allowed = 0;
    cfg.rc_min_quantizer = spec.screen ? 12 : 2;
    cfg.rc_max_quantizer = 56;
    cfg.rc_undershoot_pct = 100;
    cfg.rc_overshoot_pct = 15;
    cfg.rc_buf_initial_sz = 500;
    cfg.rc_buf_optimal_sz = 600;
    cfg.rc_buf_sz = 1000;
    cfg.kf_mode = VPX_KF_AUTO;
    cfg.kf_max_dist = 3000;
    cfg.rc_target_bitrate = spec.kbps;
    // Three temporal layers at 1/4, 1/2 and all of the frames with 40 %, 60 % and all of the bitrate.
    cfg.ts_number_layers = 3;
    cfg.ts_target_bitrate[0] = spec.kbps * 4 / 10;
    cfg.ts_target_bitrate[1] = spec.kbps * 6 / 10;
    cfg.ts_target_bitrate[2] = spec.kbps;
    cfg.ts_rate_decimator[0] = 4;
    cfg.ts_rate_decimator[1] = 2;
    cfg.ts_rate_decimator[2] = 1;
    cfg.ts_periodicity = 4;
    const unsigned ids[] = {0, 2, 1, 2};
    std::copy(std::begin(ids), std::end(ids), cfg.ts_layer_id);
    threads_ = cfg.g_threads;
    ok_ =
        vpx_codec_enc_init(&codec_, vpx_codec_vp8_cx(), &cfg, VPX_CODEC_USE_OUTPUT_PARTITION) == VPX_CODEC_OK;
    if (!ok_) return;
    const bool small = std::uint64_t(spec.width) * spec.height < 352 * 288;
    vpx_codec_control(&codec_, VP8E_SET_NOISE_SENSITIVITY, spec.screen || !spec.top ? 0 : kDenoiserAdaptive);
    vpx_codec_control(&codec_, VP8E_SET_STATIC_THRESHOLD, spec.screen ? 100u : 1u);
    vpx_codec_control(&codec_, VP8E_SET_CPUUSED, small ? -4 : -6);
    vpx_codec_control(&codec_, VP8E_SET_TOKEN_PARTITIONS, VP8_ONE_TOKENPARTITION);
    vpx_codec_control(&codec_, VP8E_SET_MAX_INTRA_BITRATE_PCT, std::max(300u, 600u / 2 * spec.fps / 10));
    vpx_codec_control(&codec_, VP8E_SET_SCREEN_CONTENT_MODE, spec.screen ? 2u : 0u);
    scaled_ = std::make_shared<share::I420Buffer>(spec.width, spec.height);
  }
  ~Vp8Layer() {
    if (ok_) vpx_codec_destroy(&codec_);
  }
  Vp8Layer(const Vp8Layer&) = delete;
  Vp8Layer& operator=(const Vp8Layer&) = delete;

  bool ok() const { return ok_; }
  const Vp8LayerSpec& spec() const { return spec_; }
  unsigned threads() const { return threads_; }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t frames() const { return frames_; }

  // Whether this layer takes a frame of that time: at most its frame rate, as WebRTC's frame-rate controller
  // keeps it, which starts half a period early so that jitter keeps frames.
  bool due(std::chrono::steady_clock::time_point at) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    const std::int64_t interval = 1'000'000'000 / std::max<std::uint32_t>(spec_.fps, 1);
    if (next_due_ns_) {
      const std::int64_t until = *next_due_ns_ - now;
      if (std::llabs(until) < 2 * interval) {
        if (until > 0) return false;
        *next_due_ns_ += interval;
        return true;
      }
    }
    next_due_ns_ = now + interval / 2;
    return true;
  }

  // Encodes one frame, scaled first when it is not the layer's size.
  void encode(const share::I420Buffer& frame) {
    const share::I420Buffer* source = &frame;
    if (frame.width() != spec_.width || frame.height() != spec_.height) {
      libyuv::I420Scale(frame.y(), int(frame.stride_y()), frame.u(), int(frame.stride_uv()), frame.v(),
                        int(frame.stride_uv()), int(frame.width()), int(frame.height()), scaled_->y(),
                        int(scaled_->stride_y()), scaled_->u(), int(scaled_->stride_uv()), scaled_->v(),
                        int(scaled_->stride_uv()), int(spec_.width), int(spec_.height), libyuv::kFilterBox);
      source = scaled_.get();
    }
    vpx_image_t image{};
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, spec_.width, spec_.height, 1,
                 const_cast<std::uint8_t*>(source->y()));
    image.planes[VPX_PLANE_Y] = const_cast<std::uint8_t*>(source->y());
    image.planes[VPX_PLANE_U] = const_cast<std::uint8_t*>(source->u());
    image.planes[VPX_PLANE_V] = const_cast<std::uint8_t*>(source->v());
    image.stride[VPX_PLANE_Y] = int(source->stride_y());
    image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = int(source->stride_uv());
    const unsigned position = frames_ % 4;
    vpx_codec_control(&codec_, VP8E_SET_FRAME_FLAGS, int(temporal_flags(position)));
    vpx_codec_control(&codec_, VP8E_SET_TEMPORAL_LAYER_ID, int(kLayerOf[position]));
    const unsigned long duration = kRtpHz / std::max<std::uint32_t>(spec_.fps, 1);
    ++frames_;
    if (vpx_codec_encode(&codec_, &image, pts_, duration, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) return;
    pts_ += duration;
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &iter))
      if (packet->kind == VPX_CODEC_CX_FRAME_PKT) bytes_ += packet->data.frame.sz;
  }

 private:
  static constexpr int kRtpHz = 90'000;
  static constexpr int kDenoiserAdaptive = 4;
  static constexpr unsigned kLayerOf[4] = {0, 2, 1, 2};

  // The base layer refers to and renews the last frame, the middle one refers to the last and renews the
  // golden frame, the top one refers to both and renews nothing.
  static vpx_enc_frame_flags_t temporal_flags(unsigned position) {
    switch (kLayerOf[position]) {
      case 0:
        return VP8_EFLAG_NO_REF_GF | VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF;
      case 1:
        return VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_LAST | VP8_EFLAG_NO_UPD_ARF;
      default:
        return VP8_EFLAG_NO_REF_ARF | VP8_EFLAG_NO_UPD_LAST | VP8_EFLAG_NO_UPD_GF | VP8_EFLAG_NO_UPD_ARF |
               VP8_EFLAG_NO_UPD_ENTROPY;
    }
  }

  Vp8LayerSpec spec_;
  vpx_codec_ctx_t codec_{};
  bool ok_ = false;
  unsigned threads_ = 1;
  std::shared_ptr<share::I420Buffer> scaled_;
  vpx_codec_pts_t pts_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t bytes_ = 0;
  std::optional<std::int64_t> next_due_ns_;
};

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of this process's threads of that name.
inline double named_threads_cpu_seconds(const std::string& name) {
  double seconds = 0;
  const double tick = double(::sysconf(_SC_CLK_TCK));
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  while (dirent* task = ::readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream file(std::string("/proc/self/task/") + task->d_name + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (stat.substr(open + 1, close - open - 1) != name) continue;
    // After the name: state, then fields 4 to 13, then utime and stime.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) stime = std::atof(field.c_str());
    }
    seconds += (utime + stime) / tick;
  }
  ::closedir(tasks);
  return seconds;
}

// Takes the pump's pushes and encodes them on a thread of its own as they come, the newest when it falls
// behind, as the library's encoder queue does. libvpx's own threads take the encoder thread's name, so the
// floor's CPU is read off the threads of that name.
class LiveVp8Floor : public share::VideoSink {
 public:
  explicit LiveVp8Floor(std::vector<Vp8LayerSpec> specs) {
    std::promise<void> ready;
    auto started = ready.get_future();
    // The encoders are made on the encoding thread, so that their threads take its name.
    thread_ = std::thread([this, specs = std::move(specs), &ready] {
      pthread_setname_np(pthread_self(), kName);
      for (const auto& spec : specs) layers_.push_back(std::make_unique<Vp8Layer>(spec));
      ready.set_value();
      run();
    });
    started.wait();
    for (const auto& layer : layers_)
      if (!layer->ok()) {
        std::fprintf(stderr, "libvpx: the encoder did not start\n");
        std::exit(1);
      }
  }
  ~LiveVp8Floor() override { stop(); }

  void capture_frame(const share::VideoFrame& frame) override {
    {
      std::lock_guard lock(mutex_);
      if (pending_) ++dropped_;
      pending_ = frame.buffer;
      ++pushes_;
    }
    wake_.notify_one();
  }

  // Ends the encoding and keeps what it cost; the encoders' threads are counted before they go.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  double cpu_seconds() const { return cpu_seconds_; }
  std::uint64_t pushes() const { return pushes_; }
  std::uint64_t dropped() const { return dropped_; }
  const std::vector<std::unique_ptr<Vp8Layer>>& layers() const { return layers_; }

  std::string describe() const {
    std::string text;
    for (const auto& layer : layers_) {
      const auto& s = layer->spec();
      text += (text.empty() ? "" : ", ") + std::to_string(s.width) + "x" + std::to_string(s.height) + " at " +
              std::to_string(s.fps) + " fps " + std::to_string(s.kbps) + " kbit/s " +
              std::to_string(layer->threads()) + " thread" + (layer->threads() > 1 ? "s" : "");
    }
    return text;
  }

 private:
  static constexpr const char* kName = "vp8-floor";

  void run() {
    while (true) {
      share::I420Ref frame;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || pending_; });
        if (stopping_) break;
        frame = std::move(pending_);
        pending_.reset();
      }
      const auto now = std::chrono::steady_clock::now();
      for (const auto& layer : layers_)
        if (layer->due(now)) layer->encode(*frame);
    }
    cpu_seconds_ = named_threads_cpu_seconds(kName);
  }

  std::vector<std::unique_ptr<Vp8Layer>> layers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  share::I420Ref pending_;
  bool stopping_ = false;
  std::uint64_t pushes_ = 0;
  std::uint64_t dropped_ = 0;
  double cpu_seconds_ = 0;
  std::thread thread_;
};

}  // namespace murvela::bench
