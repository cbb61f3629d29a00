#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "base/window_record.h"

class QWidget;
class QWebEngineView;

namespace murvela::shell {

// One window of the program with its web view, as command bodies and plugins see it. Main thread only.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual const WindowRecord& record() const = 0;

  virtual Result<void> show() = 0;
  virtual Result<void> hide() = 0;
  virtual Result<void> unminimize() = 0;
  virtual Result<void> set_focus() = 0;
  // Puts the window above its siblings without taking the focus.
  virtual Result<void> bring_to_front() { return {}; }
  // Asks the window to close, as the system's close button does: the window-event handler may cancel it.
  virtual Result<void> close() = 0;
  virtual bool is_visible() const = 0;
  // The X11 window id.
  virtual Result<std::uint64_t> native_handle() const = 0;

  // The Qt objects, for plugins that work on windows (sizes, positions, dragging, monitors).
  virtual QWidget* widget() = 0;
  virtual QWebEngineView* web_view() = 0;
};

// What happens to a window, as the window-event handler sees it.
struct WindowEvent {
  enum class Kind { close_requested, destroyed, focused, unfocused, moved, resized };
  Kind kind;
  // Only for close_requested: set it to keep the window open.
  bool prevent_close = false;
};

}  // namespace murvela::shell
