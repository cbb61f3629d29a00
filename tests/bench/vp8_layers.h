#pragma once

// libvpx encoding the two layers a VP8 share sends (the full picture, and a small one of at most 640 px
// wide), the way a WebRTC sender encodes them: realtime, constant bitrate, no lag, the small layer scaled
// from each full frame. The floor a share's whole cost is held against.
#include <libyuv/scale.h>
#include <sys/resource.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "native_share/frame_pump.h"
#include "native_share/i420_frame.h"

namespace murvela::bench {

class Vp8Layer {
 public:
  Vp8Layer(std::uint32_t width, std::uint32_t height, std::uint32_t fps, std::uint32_t kbps)
      : width_(width), height_(height) {
    vpx_codec_enc_cfg_t cfg{};
    vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &cfg, 0);
    cfg.g_w = width;
    cfg.g_h = height;
    cfg.g_timebase = {1, int(fps ? fps : 1)};
    cfg.g_threads = 1;
    cfg.g_lag_in_frames = 0;
    cfg.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
    cfg.rc_end_usage = VPX_CBR;
    cfg.rc_target_bitrate = kbps;
    cfg.rc_min_quantizer = 2;
    cfg.rc_max_quantizer = 56;
    cfg.kf_mode = VPX_KF_AUTO;
    cfg.kf_max_dist = 3000;
    ok_ = vpx_codec_enc_init(&codec_, vpx_codec_vp8_cx(), &cfg, 0) == VPX_CODEC_OK;
    if (ok_) {
      vpx_codec_control(&codec_, VP8E_SET_CPUUSED, -6);
      vpx_codec_control(&codec_, VP8E_SET_STATIC_THRESHOLD, 1);
      vpx_codec_control(&codec_, VP8E_SET_SCREEN_CONTENT_MODE, 1);
    }
    scaled_ = std::make_shared<share::I420Buffer>(width, height);
  }
  ~Vp8Layer() {
    if (ok_) vpx_codec_destroy(&codec_);
  }
  Vp8Layer(const Vp8Layer&) = delete;
  Vp8Layer& operator=(const Vp8Layer&) = delete;

  bool ok() const { return ok_; }
  std::uint64_t bytes() const { return bytes_; }

  // Encodes one frame, scaled first when it is not the layer's size.
  void encode(const share::I420Buffer& frame) {
    const share::I420Buffer* source = &frame;
    if (frame.width() != width_ || frame.height() != height_) {
      libyuv::I420Scale(frame.y(), int(frame.stride_y()), frame.u(), int(frame.stride_uv()), frame.v(),
                        int(frame.stride_uv()), int(frame.width()), int(frame.height()), scaled_->y(),
                        int(scaled_->stride_y()), scaled_->u(), int(scaled_->stride_uv()), scaled_->v(),
                        int(scaled_->stride_uv()), int(width_), int(height_), libyuv::kFilterBox);
      source = scaled_.get();
    }
    vpx_image_t image{};
    vpx_img_wrap(&image, VPX_IMG_FMT_I420, width_, height_, 1, const_cast<std::uint8_t*>(source->y()));
    image.planes[VPX_PLANE_Y] = const_cast<std::uint8_t*>(source->y());
    image.planes[VPX_PLANE_U] = const_cast<std::uint8_t*>(source->u());
    image.planes[VPX_PLANE_V] = const_cast<std::uint8_t*>(source->v());
    image.stride[VPX_PLANE_Y] = int(source->stride_y());
    image.stride[VPX_PLANE_U] = image.stride[VPX_PLANE_V] = int(source->stride_uv());
    if (vpx_codec_encode(&codec_, &image, pts_++, 1, 0, VPX_DL_REALTIME) != VPX_CODEC_OK) return;
    vpx_codec_iter_t iter = nullptr;
    while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec_, &iter))
      if (packet->kind == VPX_CODEC_CX_FRAME_PKT) bytes_ += packet->data.frame.sz;
  }

 private:
  std::uint32_t width_, height_;
  vpx_codec_ctx_t codec_{};
  bool ok_ = false;
  std::shared_ptr<share::I420Buffer> scaled_;
  vpx_codec_pts_t pts_ = 0;
  std::uint64_t bytes_ = 0;
};

inline double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Keeps the last distinct pictures the pump pushed and counts the pushes, so that the encoder gets the same
// frames afterwards.
class KeptFrames : public share::VideoSink {
 public:
  void capture_frame(const share::VideoFrame& frame) override {
    ++pushes;
    if (!kept.empty() && kept.back() == frame.buffer) return;
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.push_back(frame.buffer);
  }
  static constexpr std::size_t kKept = 10;
  std::vector<share::I420Ref> kept;
  std::uint64_t pushes = 0;
};

// CPU seconds of libvpx encoding the pushes as a VP8 share's two layers, cycling through the kept pictures.
inline double encode_seconds(const KeptFrames& frames, std::uint32_t fps) {
  if (frames.kept.empty()) return 0;
  const std::uint32_t kbps = fps >= 60 ? 8'000 : 5'000;  // a 1080-high share's top bitrate
  Vp8Layer full(1920, 1080, fps, kbps);
  const std::uint32_t small_fps = std::min<std::uint32_t>(std::max<std::uint32_t>(fps, 1), 20);
  Vp8Layer small(640, 360, small_fps, 500);
  if (!full.ok() || !small.ok()) {
    std::fprintf(stderr, "libvpx: the encoder did not start\n");
    std::exit(1);
  }
  const double ratio = double(small_fps) / std::max<std::uint32_t>(fps, 1);
  const double before = process_cpu_seconds();
  for (std::uint64_t i = 0; i < frames.pushes; ++i) {
    const share::I420Buffer& frame = *frames.kept[i % frames.kept.size()];
    full.encode(frame);
    if (std::uint64_t((i + 1) * ratio) > std::uint64_t(i * ratio)) small.encode(frame);
  }
  return process_cpu_seconds() - before;
}

}  // namespace murvela::bench
