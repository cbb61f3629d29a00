#pragma once

// What a later copy of the program tells the running one: one line of JSON, {"args": [...], "cwd": "..."}.

#include <QByteArray>
#include <string>
#include <vector>

namespace murvela::shell {

struct InstanceMessage {
  std::vector<std::string> arguments;
  std::string working_folder;
};

QByteArray write_instance_message(const InstanceMessage& message);

// Whatever the line holds: what is missing or of another type reads as empty.
InstanceMessage read_instance_message(const QByteArray& line);

}  // namespace murvela::shell
