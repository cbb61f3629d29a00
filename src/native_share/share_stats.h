#pragma once

// What a running share writes to the log every 10 seconds: how many frames the capture delivered and the pump
// sent per second, and one line per active outbound video stream of the screen's track.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "native_share/room/room.h"

namespace murvela::share {

// "captura: …" for c captured and p pushed frames over the window.
std::string capture_stats_line(std::uint32_t captured, std::uint32_t pushed, std::chrono::nanoseconds window,
                               std::uint32_t source_width, std::uint32_t source_height, std::uint32_t fps);

// "stats…: …" for an active outbound video entry; none for every other entry.
std::optional<std::string> stream_stats_line(const room::StatsEntry& entry);

// Whole kbit/s of a bitrate in bit/s, truncated; 0 for a negative or undefined rate.
std::uint64_t whole_kbps(double bits_per_second);

}  // namespace murvela::share
