// Test-only X client: opens the windows its arguments describe, each "title|width|height|rrggbb|flags" with
// flags among tool, override, unmapped, nopid, cursor (a 16 x 16 white square, hot spot at its top left) and
// animate (a new grey every 10 ms), fills them with their colour, prints their ids on one line once they are on
// the screen, then answers "ok" to each command line ("resize I W H", "move I X Y", "destroy I", "warp X Y",
// "monitors N": the screen split into N RandR monitors side by side) once the server has done it, until its
// standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return 1;
  const Window root = DefaultRootWindow(d);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  std::vector<Window> made, animated;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::string> f;
    std::stringstream in(argv[i]);
    for (std::string part; std::getline(in, part, '|');) f.push_back(part);
    f.resize(5);
    const std::string flags = f[4];
    XSetWindowAttributes a{};
    a.background_pixel = std::strtoul(f[3].c_str(), nullptr, 16);
    a.override_redirect = flags.find("override") != std::string::npos;
    const Window w =
        XCreateWindow(d, root, 40 * i, 30 * i, std::atoi(f[1].c_str()), std::atoi(f[2].c_str()), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &a);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(f[0].data()), static_cast<int>(f[0].size()));
    if (flags.find("nopid") == std::string::npos) {
      const long pid = getpid();
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&pid), 1);
    }
    if (flags.find("tool") != std::string::npos) {
      const long type = static_cast<long>(XInternAtom(d, "_NET_WM_WINDOW_TYPE_UTILITY", False));
      XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (flags.find("cursor") != std::string::npos) {
      static const char bits[32] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
      const Pixmap shape = XCreateBitmapFromData(d, w, bits, 16, 16);
      XColor white{}, black{};
      white.red = white.green = white.blue = 0xFFFF;
      XDefineCursor(d, w, XCreatePixmapCursor(d, shape, shape, &white, &black, 0, 0));
    }
    if (flags.find("animate") != std::string::npos) animated.push_back(w);
    if (flags.find("unmapped") == std::string::npos) XMapWindow(d, w);
    XClearWindow(d, w);
    made.push_back(w);
  }
  XSync(d, False);
  for (const Window w : made) std::printf("%lu ", w);
  std::printf("\n");
  std::fflush(stdout);
  char line[256];
  unsigned long shade = 0;
  while (true) {
    pollfd input{0, POLLIN, 0};
    if (!animated.empty() && poll(&input, 1, 10) == 0) {
      shade = (shade + 0x050505) & 0xFFFFFF;
      for (const Window w : animated) {
        XSetWindowBackground(d, w, shade);
        XClearWindow(d, w);
      }
      XFlush(d);
      continue;
    }
    if (!std::fgets(line, sizeof line, stdin)) break;
    std::istringstream command(line);
    std::string verb;
    long a = 0, b = 0, c = 0;
    command >> verb >> a >> b >> c;
    const auto window = [&](long i) { return i >= 0 && i < long(made.size()) ? made[i] : None; };
    if (verb == "resize" && window(a))
      XResizeWindow(d, window(a), static_cast<unsigned>(b), static_cast<unsigned>(c));
    else if (verb == "move" && window(a))
      XMoveWindow(d, window(a), static_cast<int>(b), static_cast<int>(c));
    else if (verb == "destroy" && window(a))
      XDestroyWindow(d, window(a));
    else if (verb == "monitors" && a > 0)
      for (long i = 0; i < a; ++i) {
        XRRMonitorInfo* m = XRRAllocateMonitor(d, 0);
        const std::string name = "MONITOR" + std::to_string(i);
        m->name = XInternAtom(d, name.c_str(), False);
        m->width = DisplayWidth(d, DefaultScreen(d)) / static_cast<int>(a);
        m->x = static_cast<int>(i) * m->width;
        m->height = DisplayHeight(d, DefaultScreen(d));
        m->mwidth = m->mheight = 300;
        XRRSetMonitor(d, root, m);
        XFree(m);
      }
    else if (verb == "warp")
      XWarpPointer(d, None, root, 0, 0, 0, 0, static_cast<int>(a), static_cast<int>(b));
    XSync(d, False);
    std::printf("ok\n");
    std::fflush(stdout);
  }
  XCloseDisplay(d);
  return 0;
}
