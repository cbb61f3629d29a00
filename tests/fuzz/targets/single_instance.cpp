#include "fuzz_target.h"
#include "shell/plugins/single_instance/instance_message.h"

using namespace murvela;

// The line a later copy of the program sends the running one.
MURVELA_FUZZ_TARGET(single_instance) {
  const auto message = shell::read_instance_message(QByteArray(input.data(), qsizetype(input.size())));
  (void)shell::write_instance_message(message);
}
