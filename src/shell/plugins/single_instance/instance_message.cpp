/*
 * Converts an instance message to its JSON line and back, so that both copies of the program share
 * one format.
 */
#include "shell/plugins/single_instance/instance_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace murvela::shell {

QByteArray write_instance_message(const InstanceMessage& message) {
  QJsonArray arguments;
  for (const auto& argument : message.arguments) arguments.append(QString::fromStdString(argument));
  const QJsonObject object{{"args", arguments}, {"cwd", QString::fromStdString(message.working_folder)}};
  // Compact JSON has no line breaks, and one inside an argument is escaped, so this newline is the
  // only one.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

InstanceMessage read_instance_message(const QByteArray& line) {
  const QJsonObject object = QJsonDocument::fromJson(line).object();
  InstanceMessage message;
  // An element that is not text becomes an empty argument and keeps its place: ["a", 5] gives "a"
  // and "".
  for (const auto& argument : object.value("args").toArray())
    message.arguments.push_back(argument.toString().toStdString());
  message.working_folder = object.value("cwd").toString().toStdString();
  return message;
}

}  // namespace murvela::shell
