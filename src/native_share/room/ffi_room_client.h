#pragma once

// The room client library behind the Room interface: a prebuilt library with a C interface that takes and
// answers protobuf messages, loaded once per process, whose own threads run the room's signalling and media.

#include <memory>

#include "native_share/room/room.h"

namespace murvela::share::room {

// Loads the library on the first connect; a connect then fails with the loader's text when it can't.
std::unique_ptr<RoomClient> ffi_room_client();

}  // namespace murvela::share::room
