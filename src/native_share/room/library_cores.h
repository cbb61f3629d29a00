#pragma once

// How many cores the room library is told the machine has. Its WebRTC asks once, from the machine's online
// cores and not from the cores the process may run on, and sizes libvpx's threads by it: 8 for a picture of
// 1920x1080 or more above 8 cores, else 3 (2 under 6 cores). libvpx's row threads wait for one another by
// spinning, so on a busy machine 8 of them cost several times the encoding and leave the full-size layer at a
// few frames a second, where 3 hold its rate; and threads beyond the cores the process may use only wait. So
// the library's question is answered with the cores the asking thread may run on, never more than 8; every
// other caller in the process gets the system's answer.

#include <cstdint>

namespace murvela::share::room {

inline constexpr long kLibraryCoreCeiling = 8;

// The count the library is given for `online` cores of which the asking thread may use `usable` (0 when that
// is unknown).
long cores_shown_to_library(long online, long usable);

// From now on the library whose code lies in the loaded object at that base address gets that count.
void answer_core_count_for(const void* library_base);

// The loaded object holding that address, or none.
const void* loaded_object_base(const void* address);

}  // namespace murvela::share::room
