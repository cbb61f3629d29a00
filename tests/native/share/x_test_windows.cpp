// Test-only X client: opens the windows its arguments describe, each "title|width|height|rrggbb|flags" with
// flags among tool, override, unmapped and nopid, fills them with their colour, prints their ids on one line
// once they are on the screen, and stays until its standard input closes.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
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
  std::vector<Window> made;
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
    if (flags.find("unmapped") == std::string::npos) XMapWindow(d, w);
    XClearWindow(d, w);
    made.push_back(w);
  }
  XSync(d, False);
  for (const Window w : made) std::printf("%lu ", w);
  std::printf("\n");
  std::fflush(stdout);
  char c;
  while (read(0, &c, 1) > 0) {
  }
  XCloseDisplay(d);
  return 0;
}
