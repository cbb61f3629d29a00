/*
 * Chooses environment variables that keep Qt off OpenGL when no graphics device is found, sets
 * them, and filters the warnings that follow. The setup must run before Qt reads its environment;
 * file-wide flags carry its findings to the later queries and to the undoing.
 */
#include "shell/software_graphics.h"

#include <QString>
#include <QtGlobal>
#include <cstdlib>

#include "os/gpu_device.h"

namespace murvela::shell {

std::vector<std::pair<std::string, std::string>> software_graphics_env(
    bool has_gpu, const std::function<const char*(const char*)>& lookup) {
  std::vector<std::pair<std::string, std::string>> env;
  if (has_gpu) return env;
  const char* backend = lookup("QT_QUICK_BACKEND");
  if (backend == nullptr) env.emplace_back("QT_QUICK_BACKEND", "software");
  // A scene graph the user chose may draw through OpenGL, and then it stays on.
  const bool software_scene = backend == nullptr || std::string_view(backend) == "software";
  // With neither variable set, both are added; with QT_QUICK_BACKEND=rhi the list stays empty.
  if (software_scene && lookup("QT_XCB_GL_INTEGRATION") == nullptr)
    env.emplace_back("QT_XCB_GL_INTEGRATION", "none");
  return env;
}

// The comparison is exact, so trailing newlines and spaces are cut first.
bool is_opengl_off_notice(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.remove_suffix(1);
  return message ==
             "QXcbIntegration: Cannot create platform OpenGL context, neither GLX nor EGL are enabled" ||
         message == "No suitable graphics backend found";
}

namespace {

QtMessageHandler next_handler = nullptr;
bool opengl_turned_off = false;
bool without_gpu = false;

void skip_opengl_off_notices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && is_opengl_off_notice(message.toStdString())) return;
  next_handler(type, context, message);
}

}  // namespace

void use_software_graphics_without_gpu() {
  without_gpu = !os::has_gpu_device();
  const auto env = software_graphics_env(!without_gpu, [](const char* name) { return std::getenv(name); });
  for (const auto& [name, value] : env) {
    setenv(name.c_str(), value.c_str(), 1);
    // Set only when this code added the variable, so forget_opengl_setting() leaves a user's own
    // value alone.
    opengl_turned_off = opengl_turned_off || name == "QT_XCB_GL_INTEGRATION";
  }
  // The null check keeps a second call from storing the filter as its own next handler, which
  // would recurse without end.
  if (opengl_turned_off && next_handler == nullptr)
    next_handler = qInstallMessageHandler(skip_opengl_off_notices);
}

bool draws_without_gpu() { return without_gpu; }

void forget_opengl_setting() {
  if (opengl_turned_off) unsetenv("QT_XCB_GL_INTEGRATION");
}

}  // namespace murvela::shell
