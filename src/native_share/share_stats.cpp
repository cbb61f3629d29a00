/*
 * Turns frame counters and a track's statistics entry into the Portuguese text a share logs. Frame
 * rates are rounded to the nearest whole number, while bitrates go through whole_kbps, which
 * truncates. Nothing is kept between calls, so the caller must pass counts and a window that
 * belong together.
 */
#include "native_share/share_stats.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace murvela::share {
namespace {

// The nearest whole number, a tie going to the even neighbour.
std::string whole(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", std::nearbyint(value));
  return text;
}

std::string limitation_word(const std::string& reason) {
  if (reason == "cpu") return "Cpu";
  if (reason == "bandwidth") return "Bandwidth";
  if (reason == "other") return "Other";
  // An empty or unknown reason ends here too.
  return "None";
}

}  // namespace

std::string capture_stats_line(std::uint32_t captured, std::uint32_t pushed, std::chrono::nanoseconds window,
                               std::uint32_t source_width, std::uint32_t source_height, std::uint32_t fps) {
  // The floor of one millisecond keeps a zero or negative window from spoiling the division; 598
  // frames over 10 s print as 60.
  const double seconds = std::max(0.001, std::chrono::duration<double>(window).count());
  return "captura: WGC entregou " + whole(captured / seconds) + " quadros/s de " +
         std::to_string(source_width) + "x" + std::to_string(source_height) +
         " (leitura GPU→CPU), pump mandou " + whole(pushed / seconds) + "/s pro encoder (alvo " +
         std::to_string(fps) + ")";
}

std::uint64_t whole_kbps(double bits_per_second) {
  const double kbps = bits_per_second / 1000.0;
  if (!(kbps > 0)) return 0;  // negative, zero or NaN
  // The bound is 2^64, the first double too large for the result; casting it or infinity would be
  // undefined. Below it, 2,500,999 bit/s gives 2500.
  if (kbps >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(kbps);
}

std::optional<std::string> stream_stats_line(const room::StatsEntry& entry) {
  if (entry.type != "outbound-rtp" || entry.kind != "video" || !entry.active) return std::nullopt;
  const std::string tag = entry.rid.empty() ? "" : "[" + entry.rid + "]";
  return "stats" + tag + ": " + std::to_string(entry.frame_width) + "x" + std::to_string(entry.frame_height) +
         " " + whole(entry.frames_per_second) + " fps, alvo " +
         std::to_string(whole_kbps(entry.target_bitrate)) + " kbps, encoder " + entry.encoder_implementation +
         ", limitado por " + limitation_word(entry.quality_limitation_reason);
}

}  // namespace murvela::share
