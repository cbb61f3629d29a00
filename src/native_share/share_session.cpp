#include "base/log.h"
#include "native_share/share_commands.h"

namespace murvela::share {

// Publishing into the room is not part of this build yet: a start says so and nothing runs.
ShareSession default_share_session() {
  return [](ShareSessionParams params) {
    const std::string reason = "sala: a publicação na sala de voz ainda não está disponível nesta versão";
    log::error(kLogTarget, "falha ao iniciar: " + reason);
    params.start_result_tx.send(make_error(reason));
  };
}

}  // namespace murvela::share
