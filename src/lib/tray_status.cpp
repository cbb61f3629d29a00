/*
 * Turns a status word into tooltip text, matching exactly and by case.
 */
#include "lib/tray_status.h"

namespace murvela::lib {

std::string tray_tooltip(std::string_view status) {
  if (status == "muted") return "Murvela — mudo";
  if (status == "connected") return "Murvela — em sala";
  return "Murvela";
}

}  // namespace murvela::lib
