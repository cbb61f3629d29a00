/*
 * Holds global key combinations on an X connection of its own and calls their handlers on press
 * and release. open() makes the connection, grab() claims a combination on the root window, and a
 * Qt socket notifier runs read_events() when the connection has data. Xlib opens the display and
 * maps keysyms to keycodes, while grabs and events go through xcb on the same connection. grabs_
 * ties each text to its keys, its handler and whether it is held.
 */
#include "os/x11/shortcut_grabber.h"

// Qt before Xlib, which defines Bool and Status as macros.
#include <QtCore/qsocketnotifier.h>
#include <X11/XKBlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace murvela::os::x11 {

namespace {

// Caps Lock and Num Lock must not keep a combination from firing, so each is grabbed with them too.
constexpr std::array<std::uint16_t, 4> kLockVariants{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                     XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Masks lock and other state bits out of an event, so a press with Caps Lock on still equals the
// modifiers that were asked for.
constexpr std::uint16_t kRelevantModifiers = kShift | kControl | kAlt | kSuper;

xcb_connection_t* connection_of(_XDisplay* display) { return XGetXCBConnection(display); }

}  // namespace

Result<std::unique_ptr<ShortcutGrabber>> ShortcutGrabber::open(const char* display_name) {
  Display* display = XOpenDisplay(display_name);
  if (!display) return make_error("Atalhos globais indisponíveis: não foi possível abrir a tela do X.");
  Bool supported = False;
  // Without this a key held down sends a release before each repeated press, which would look like
  // the shortcut being let go again and again.
  XkbSetDetectableAutoRepeat(display, True, &supported);
  // Hands the event queue to xcb, since read_events() polls there and not through Xlib.
  XSetEventQueueOwner(display, XCBOwnsEventQueue);
  const auto root = static_cast<std::uint32_t>(DefaultRootWindow(display));
  return std::unique_ptr<ShortcutGrabber>(new ShortcutGrabber(display, root));
}

ShortcutGrabber::ShortcutGrabber(_XDisplay* display, std::uint32_t root) : display_(display), root_(root) {
  notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_of(display_)),
                                                QSocketNotifier::Read);
  // The notifier is the connection's context: it goes first in the destructor, and the slot with it.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { read_events(); });
}

ShortcutGrabber::~ShortcutGrabber() {
  // The notifier watches the connection's descriptor, so it has to go before the display closes
  // it.
  notifier_.reset();
  XCloseDisplay(display_);  // releases every grab of this connection
}

Result<void> ShortcutGrabber::grab(const std::string& text, Handler handler) {
  if (grabs_.contains(text)) return make_error("O atalho " + text + " já está registrado.");
  auto accelerator = parse_accelerator(text);
  if (!accelerator) return accelerator.take_error();
  // Grabs work on physical keys, so the keysym is turned into a keycode; 0 means that no key on
  // this keyboard produces it.
  const KeyCode keycode = XKeysymToKeycode(display_, accelerator->keysym);
  if (keycode == 0) return make_error("O atalho " + text + " usa uma tecla que este teclado não tem.");

  xcb_connection_t* connection = connection_of(display_);
  std::array<xcb_void_cookie_t, kLockVariants.size()> cookies{};
  // All four requests are sent before any answer is awaited, which saves waiting for the server on
  // each one.
  for (std::size_t i = 0; i < kLockVariants.size(); ++i)
    cookies[i] = xcb_grab_key_checked(connection, 1, root_, accelerator->modifiers | kLockVariants[i],
                                      keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  bool taken = false;
  for (const auto cookie : cookies) {
    if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
      taken = true;
      std::free(error);
    }
  }
  // One refused variant fails the whole grab, and the variants that did succeed are given back.
  // Otherwise the shortcut would work or not depending on the lock keys.
  if (taken) {
    for (const auto variant : kLockVariants)
      xcb_ungrab_key(connection, keycode, root_, accelerator->modifiers | variant);
    xcb_flush(connection);
    return make_error("O atalho " + text + " já está em uso por outro programa.");
  }
  grabs_[text] = Grab{keycode, accelerator->modifiers, std::move(handler), false};
  return {};
}

void ShortcutGrabber::ungrab(const std::string& text) {
  const auto it = grabs_.find(text);
  if (it == grabs_.end()) return;
  xcb_connection_t* connection = connection_of(display_);
  // Another grab of the same keys (a second name for one combination) keeps them.
  const bool shared = std::any_of(grabs_.begin(), grabs_.end(), [&](const auto& other) {
    return other.first != text && other.second.keycode == it->second.keycode &&
           other.second.modifiers == it->second.modifiers;
  });
  if (!shared) {
    for (const auto variant : kLockVariants)
      xcb_ungrab_key(connection, it->second.keycode, root_, it->second.modifiers | variant);
    xcb_flush(connection);
  }
  grabs_.erase(it);
}

bool ShortcutGrabber::is_grabbed(const std::string& text) const { return grabs_.contains(text); }

void ShortcutGrabber::read_events() {
  xcb_connection_t* connection = connection_of(display_);
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
    const auto type = event->response_type & 0x7f;
    if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
      const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      const bool pressed = type == XCB_KEY_PRESS;
      const std::uint16_t modifiers = key->state & kRelevantModifiers;
      // Handlers may ungrab; collect first.
      std::vector<Handler> calls;
      for (auto& [text, grab] : grabs_) {
        if (grab.keycode != key->detail) continue;
        // held lets a repeated press through only once, so the handler hears one press for each
        // release.
        if (pressed && grab.modifiers == modifiers && !grab.held) {
          grab.held = true;
          calls.push_back(grab.handler);
        } else if (!pressed && grab.held) {
          grab.held = false;
          calls.push_back(grab.handler);
        }
      }
      // calls holds copies, so a handler that ungrabs its own shortcut does not destroy the
      // function that is running.
      for (const auto& call : calls) call(pressed);
    }
    std::free(event);
  }
}

}  // namespace murvela::os::x11
