// A test build's share session: it starts at once and runs until it is stopped, then reports its end, so the
// share commands can be tried from the page before a room exists. Linked only into the test build.
#include "native_share/share_commands.h"

namespace murvela::share {

ShareSession default_share_session() {
  return [](ShareSessionParams params) {
    params.start_result_tx.send({});
    while (params.share_stop_rx.wait_changed() == ShareStopReceiver::Seen::changed && !params.share_stop_rx.value()) {
    }
    emit_share_ended(*params.app, "stopped");
  };
}

}  // namespace murvela::share
