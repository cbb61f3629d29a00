/*
 * Asks the X server for visibility events on one window and turns them into calls that say covered
 * or not. The constructor widens the event mask on Qt's own connection, then installs a Filter
 * that sees native events as Qt receives them; the destructor takes it out again. The callback
 * runs inside Qt's event dispatch, and only when the state flips.
 */
#include "os/x11/occlusion_watch.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>

#include "os/x11/xcb_reply.h"

namespace murvela::os::x11 {

struct OcclusionWatch::Filter final : QAbstractNativeEventFilter {
  xcb_window_t window = XCB_WINDOW_NONE;
  std::function<void(bool)> on_change;
  // Starts as not covered, so a first event that shows the window even partly calls nothing.
  bool covered = false;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
    const auto* visibility = static_cast<const xcb_visibility_notify_event_t*>(message);
    if (visibility->window != window) return false;
    const bool now_covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (now_covered != covered) {
      covered = now_covered;
      on_change(covered);
    }
    // The event is not consumed: Qt still handles it.
    return false;
  }
};

OcclusionWatch::OcclusionWatch(std::uint64_t window_id, std::function<void(bool covered)> on_change) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || window_id == 0) return;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(window_id);
  // Qt does not ask for visibility events; add them to the mask it chose, keeping everything it asked for.
  const auto cookie = xcb_get_window_attributes(connection, window);
  const auto attributes = reply(xcb_get_window_attributes_reply(connection, cookie, nullptr));
  // A window that is already gone leaves filter_ null, and the destructor then has nothing to
  // remove.
  if (!attributes) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  filter_ = std::make_unique<Filter>();
  filter_->window = window;
  filter_->on_change = std::move(on_change);
  qGuiApp->installNativeEventFilter(filter_.get());
}

OcclusionWatch::~OcclusionWatch() {
  if (filter_ && qGuiApp) qGuiApp->removeNativeEventFilter(filter_.get());
}

}  // namespace murvela::os::x11
