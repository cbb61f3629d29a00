/*
 * Adds the skip-taskbar and skip-pager atoms to a window's _NET_WM_STATE property, over the xcb
 * connection Qt already holds.
 */
#include "os/x11/taskbar_state.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstring>

#include "os/x11/xcb_reply.h"

namespace murvela::os::x11 {
namespace {

xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(strlen(name)), name);
  // Waits for the server's answer. A failed request gives a null reply, and the name then becomes
  // XCB_ATOM_NONE.
  const auto answer = reply(xcb_intern_atom_reply(connection, cookie, nullptr));
  return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void set_skip_taskbar_state(std::uint64_t window_id) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(window_id);
  const xcb_atom_t state = intern_atom(connection, "_NET_WM_STATE");
  const xcb_atom_t skip[] = {intern_atom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                             intern_atom(connection, "_NET_WM_STATE_SKIP_PAGER")};
  // Before mapping, the window manager reads the property; Qt keeps states it does not manage itself.
  xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 2, skip);
  // xcb only buffers a request that has no reply; the flush sends it without waiting for later
  // traffic on the connection.
  xcb_flush(connection);
}

}  // namespace murvela::os::x11
