/*
 * Reads raw button presses from the X server on a private connection. install opens the connection
 * and subscribes, then pump waits on both the X socket and an eventfd, which stop writes to from
 * another thread. The destructor closes both, also after an install that failed halfway.
 */
#include "mouse_hook/x11_raw_button_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace murvela::mouse_hook {
namespace {

class X11RawButtonSource final : public ButtonSource {
 public:
  X11RawButtonSource() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

  ~X11RawButtonSource() override {
    if (display_ != nullptr) XCloseDisplay(display_);
    if (wake_ >= 0) close(wake_);
  }

  Result<void> install() override {
    if (wake_ < 0) return make_error(std::string("eventfd: ") + std::strerror(errno));
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
      const char* name = std::getenv("DISPLAY");
      return make_error(std::string("cannot open X display \"") + (name != nullptr ? name : "") + "\"");
    }
    int event = 0, error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xi_opcode_, &event, &error)) {
      return make_error("the X server has no XInput extension");
    }
    // Raw events that also arrive during other clients' grabs came with XInput 2.1.
    int major = 2, minor = 1;
    // The version variables go in as the one wanted and come back as the one the server will
    // speak.
    if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) {
      return make_error("the X server's XInput is older than 2.1");
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawButtonPress);
    // Master devices only, so a press is not reported a second time for the physical device behind
    // the master.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    // Xlib buffers requests; the round trip makes sure the server has handled the subscription
    // before success is reported.
    XSync(display_, False);
    return {};
  }

  void pump(const OnPress& on_press) override {
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      // Xlib may already have read events into its own queue, where poll cannot see them, so the
      // queue is emptied before each wait.
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode_) continue;
        // The event's data is fetched separately and must be released again with XFreeEventData.
        if (!XGetEventData(display_, cookie)) continue;
        if (cookie->evtype == XI_RawButtonPress) {
          on_press(static_cast<unsigned>(static_cast<XIRawEvent*>(cookie->data)->detail));
        }
        XFreeEventData(display_, cookie);
      }
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The eventfd is never read, so it stays readable once written. A stop that comes before
      // pump therefore still ends it at the first poll.
      if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP)) != 0) return;
    }
  }

  // Touches the eventfd and not the display, which the hook thread may be using at that moment.
  void stop() override {
    if (wake_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(wake_, &one, sizeof one);
  }

 private:
  Display* display_ = nullptr;
  int xi_opcode_ = 0;
  int wake_;
};

}  // namespace

std::unique_ptr<ButtonSource> make_x11_raw_button_source() { return std::make_unique<X11RawButtonSource>(); }

}  // namespace murvela::mouse_hook
