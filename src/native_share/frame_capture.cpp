/*
 * Chooses how a share's window or monitor is captured and turns its frames into I420 buffers.
 * build_capture_settings makes settings from the support answers and the two rates, and
 * start_share_capture passes them to the X11 capture with a factory for handlers. Each frame then
 * reaches on_frame_arrived, which trims it to an even size, converts it, scales it when it exceeds
 * the share's box and puts it in the frame slot.
 */
#include "native_share/frame_capture.h"

#include <libyuv/convert.h>
#include <libyuv/scale.h>

#include <cmath>
#include <limits>

#include "base/log.h"
#include "native_share/share_commands.h"

namespace murvela::share {
namespace {

bool supported(const std::function<Result<bool>()>& question) {
  if (!question) return false;
  auto answer = question();
  return answer.ok() && *answer;
}

// Drops the fraction of a microsecond. The negated test sends NaN to zero along with negative
// input, and 9.2e18 lies just under the 64-bit maximum, past which the cast would be undefined.
std::chrono::microseconds interval_microseconds(double milliseconds) {
  const double micros = std::trunc(milliseconds * 1000.0);
  if (!(micros > 0)) return std::chrono::microseconds(0);
  if (micros >= 9.2e18) return std::chrono::microseconds(std::numeric_limits<std::int64_t>::max());
  return std::chrono::microseconds(static_cast<std::int64_t>(micros));
}

}  // namespace

CaptureSupport x11_capture_support() {
  return {os::x11::cursor_capture_supported, os::x11::border_setting_supported,
          os::x11::min_update_interval_supported};
}

ShareCaptureSettings build_capture_settings(CaptureItem item, std::uint32_t refresh_hz, std::uint32_t fps,
                                            ShareCaptureFlags flags, const CaptureSupport& support,
                                            const std::function<void(std::string_view)>& log_info) {
  const auto info = [&](const std::string& text) {
    if (log_info)
      log_info(text);
    else
      log::info(kLogTarget, text);
  };
  const bool cursor = supported(support.cursor);
  const bool border = supported(support.border);
  const bool interval = supported(support.min_update_interval);
  if (!cursor || !border || !interval)
    info(std::string("WGC sem suporte a: ") + (cursor ? "" : "cursor ") + (border ? "" : "borda ") +
         (interval ? "" : "intervalo-mínimo ") + "— seguindo com os padrões do sistema");

  ShareCaptureSettings settings{std::move(item), std::nullopt,     std::nullopt, std::nullopt,
                                refresh_hz,      std::move(flags), fps};
  if (cursor) settings.cursor = true;
  if (border) settings.border = false;
  // A refresh_hz of 0 fails fps < refresh_hz, so no division below meets a zero, and n is at least
  // 1.
  if (interval && fps != 0 && fps < refresh_hz) {
    const std::uint32_t n = refresh_hz / fps;
    info("tela a " + std::to_string(refresh_hz) + " Hz: captura limitada a 1 quadro a cada " +
         std::to_string(n) + " vblank(s) (~" +
         std::to_string(std::llround(static_cast<double>(refresh_hz) / n)) + "/s) para " +
         std::to_string(fps) + " fps de saída");
    // The interval is n refreshes less 1 ms, so a frame slightly early at the nth refresh still
    // falls outside it. At 144 Hz and 60 fps, n is 2 and m is 13.889 - 1, stored as 12888
    // microseconds.
    double m = n * 1000.0 / refresh_hz - 1.0;
    // At 1000 Hz and 600 fps, n is 1 and m would be 0; the floor keeps it at 1 ms.
    if (m < 1.0) m = 1.0;
    settings.min_update_interval = interval_microseconds(m);
  }
  return settings;
}

// The 2x2 buffer is only a start that keeps the pointer from being null; a scaled frame of another
// size replaces it.
ShareCaptureHandler::ShareCaptureHandler(ShareCaptureFlags flags)
    : conversion_buffer_(std::make_shared<I420Buffer>(2, 2)), flags_(std::move(flags)) {}

Result<void> ShareCaptureHandler::on_frame_arrived(os::x11::CaptureFrame& frame) {
  // I420 has one chroma sample per 2x2 pixels, so an odd last column or row is cut: 1367x769
  // becomes 1366x768.
  const std::uint32_t ew = frame.width() & ~1u;
  const std::uint32_t eh = frame.height() & ~1u;
  if (ew == 0 || eh == 0) return {};
  // Counted and measured before the pixels are read, so a frame whose read fails is in the
  // statistics too.
  flags_.captured_frames->fetch_add(1);
  if (flags_.captured_size) flags_.captured_size->store(ew, eh);
  std::uint32_t out_w = ew, out_h = eh;
  if (flags_.max_width > 0 && flags_.max_height > 0 && (flags_.max_width < ew || flags_.max_height < eh)) {
    out_w = flags_.max_width;
    out_h = flags_.max_height;
  }
  const bool scaled = out_w != ew || out_h != eh;
  if (scaled && (conversion_buffer_->width() != ew || conversion_buffer_->height() != eh))
    conversion_buffer_ = std::make_shared<I420Buffer>(ew, eh);
  auto pixels = frame.read_pixels();
  if (!pixels) return pixels.take_error();

  // Always a new buffer: the output goes to another thread and the encoder. Unscaled, the frame is
  // converted straight into it, once; scaled, through the conversion target, which stays.
  auto out = std::make_shared<I420Buffer>(out_w, out_h);
  I420Buffer& b = scaled ? *conversion_buffer_ : *out;
  libyuv::ARGBToI420(pixels->data, static_cast<int>(pixels->row_pitch), b.y(), static_cast<int>(b.stride_y()),
                     b.u(), static_cast<int>(b.stride_uv()), b.v(), static_cast<int>(b.stride_uv()),
                     static_cast<int>(ew), static_cast<int>(eh));
  if (scaled)
    libyuv::I420Scale(b.y(), static_cast<int>(b.stride_y()), b.u(), static_cast<int>(b.stride_uv()), b.v(),
                      static_cast<int>(b.stride_uv()), static_cast<int>(ew), static_cast<int>(eh), out->y(),
                      static_cast<int>(out->stride_y()), out->u(), static_cast<int>(out->stride_uv()),
                      out->v(), static_cast<int>(out->stride_uv()), static_cast<int>(out_w),
                      static_cast<int>(out_h), downscale_filter(ew, eh, out_w, out_h));
  flags_.frame_slot->put(std::move(out));
  return {};
}

libyuv::FilterMode downscale_filter(std::uint32_t width, std::uint32_t height, std::uint32_t box_width,
                                    std::uint32_t box_height) {
  // Widened so the doubling cannot wrap. One side at half or less is enough for the box filter:
  // 960x540 from 1920x1080 gets it, 1280x720 does not.
  if (std::uint64_t(box_width) * 2 <= width || std::uint64_t(box_height) * 2 <= height)
    return libyuv::kFilterBox;
  return libyuv::kFilterBilinear;
}

Result<std::unique_ptr<os::x11::ScreenCapture>> start_share_capture(const ShareCaptureSettings& settings) {
  // Without the display's rate there is no refresh to follow: a frame more often than the share sends one
  // would only be converted and dropped.
  os::x11::CaptureRequest request{settings.item,       settings.cursor,
                                  settings.border,     settings.min_update_interval,
                                  settings.refresh_hz, settings.fps};
  // The factory holds its own copy of the flags, so handlers do not depend on settings staying
  // alive; the copies still share one slot and counter.
  return os::x11::start_capture(
      request, [flags = settings.flags] { return std::make_unique<ShareCaptureHandler>(flags); });
}

}  // namespace murvela::share
