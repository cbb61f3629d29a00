#include "os/x11/capture_targets.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace murvela::os::x11 {
namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, CloseDisplay>;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T* raw) {
  return Reply<T>(raw, &std::free);
}

Result<DisplayPtr> open_display() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    return make_error("An X11 call failed: cannot open the display \"" + std::string(name ? name : "") +
                      "\"");
  }
  return display;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  auto answer = reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

struct Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::string bytes;
};

std::optional<Property> read_property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name) {
  if (name == XCB_ATOM_NONE) return std::nullopt;
  auto answer = reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  if (!answer || answer->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(answer.get()));
  return Property{answer->type, answer->format,
                  std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(answer.get())))};
}

std::vector<std::uint32_t> as_u32(const std::optional<Property>& property) {
  std::vector<std::uint32_t> values;
  if (!property || property->format != 32) return values;
  values.resize(property->bytes.size() / 4);
  std::memcpy(values.data(), property->bytes.data(), values.size() * 4);
  return values;
}

std::string latin1_to_utf8(std::string_view bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

// The monitor name descriptor (tag 0xFC) of an EDID block, up to its line feed, without trailing spaces.
std::string edid_name(const unsigned char* edid, std::size_t size) {
  if (size < 128) return {};
  for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
    const unsigned char* d = edid + offset;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFC) continue;
    std::string name;
    for (std::size_t i = 5; i < 18 && d[i] != '\n'; ++i) name.push_back(static_cast<char>(d[i]));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return latin1_to_utf8(name);
  }
  return {};
}

std::string output_name(Display* display, RROutput output) {
  const Atom edid = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
  if (edid == None) return {};
  unsigned char* data = nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  if (XRRGetOutputProperty(display, output, edid, 0, 64, False, False, AnyPropertyType, &type, &format,
                           &count, &left, &data) != Success)
    return {};
  std::string name = format == 8 && data ? edid_name(data, count) : std::string();
  if (data) XFree(data);
  return name;
}

std::uint32_t refresh_of(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (mode.dotClock == 0 || mode.hTotal == 0 || lines <= 0) return 0;
  return static_cast<std::uint32_t>(std::lround(static_cast<double>(mode.dotClock) / (mode.hTotal * lines)));
}

// The part of the rectangle on the screen, in screen coordinates.
std::optional<ScreenRect> on_screen(const ScreenRect& rect, std::int32_t screen_width,
                                    std::int32_t screen_height) {
  const std::int32_t left = std::max(rect.x, 0);
  const std::int32_t top = std::max(rect.y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t(rect.x) + rect.width, screen_width);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(rect.y) + rect.height, screen_height);
  if (right <= left || bottom <= top) return std::nullopt;
  return ScreenRect{left, top, static_cast<std::int32_t>(right - left),
                    static_cast<std::int32_t>(bottom - top)};
}

// Copies a part of a drawable (in its own coordinates) into the image at (into_x, into_y); false when the
// server refuses it or its pixels are not 32 bits.
bool copy_part(xcb_connection_t* connection, xcb_drawable_t drawable, const ScreenRect& part, Image& image,
               std::int32_t into_x, std::int32_t into_y) {
  xcb_generic_error_t* error = nullptr;
  auto answer = reply(xcb_get_image_reply(
      connection,
      xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, static_cast<std::int16_t>(part.x),
                    static_cast<std::int16_t>(part.y), static_cast<std::uint16_t>(part.width),
                    static_cast<std::uint16_t>(part.height), ~0u),
      &error));
  std::free(error);
  if (!answer || (answer->depth != 24 && answer->depth != 32)) return false;
  const auto length = static_cast<std::size_t>(xcb_get_image_data_length(answer.get()));
  const std::size_t row = static_cast<std::size_t>(part.width) * 4;
  if (length < row * static_cast<std::size_t>(part.height)) return false;
  const std::uint8_t* data = xcb_get_image_data(answer.get());
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  for (std::int32_t y = 0; y < part.height; ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(into_y + y) * stride +
                    static_cast<std::size_t>(into_x) * 4,
                data + static_cast<std::size_t>(y) * row, row);
  return true;
}

}  // namespace

Result<std::vector<MonitorRecord>> monitors() {
  auto display = open_display();
  if (!display) return display.take_error();
  Display* d = display->get();
  const Window root = DefaultRootWindow(d);
  int count = 0;
  XRRMonitorInfo* list = XRRGetMonitors(d, root, True, &count);
  if (list == nullptr) return make_error("An X11 call failed: the display has no monitor list (RandR)");
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
  std::vector<MonitorRecord> out;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = list[i];
    MonitorRecord record;
    record.rect = ScreenRect{m.x, m.y, m.width, m.height};
    if (m.noutput > 0 && resources != nullptr) {
      record.name = output_name(d, m.outputs[0]);
      if (XRROutputInfo* output = XRRGetOutputInfo(d, resources, m.outputs[0])) {
        if (output->crtc != None) {
          if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, resources, output->crtc)) {
            for (int k = 0; k < resources->nmode; ++k) {
              const XRRModeInfo& mode = resources->modes[k];
              if (mode.id != crtc->mode) continue;
              record.mode_width = mode.width;
              record.mode_height = mode.height;
              record.refresh_hz = refresh_of(mode);
            }
            XRRFreeCrtcInfo(crtc);
          }
        }
        XRRFreeOutputInfo(output);
      }
    }
    out.push_back(std::move(record));
  }
  if (resources != nullptr) XRRFreeScreenResources(resources);
  XRRFreeMonitors(list);
  return out;
}

Result<std::vector<WindowRecord>> windows() {
  auto display = open_display();
  if (!display) return display.take_error();
  xcb_connection_t* c = XGetXCBConnection(display->get());
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display->get()));

  // Bottom to top, the way both lists give it.
  std::vector<std::uint32_t> stack = as_u32(read_property(c, root, atom(c, "_NET_CLIENT_LIST_STACKING")));
  if (stack.empty()) {
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree) return make_error("An X11 call failed: the root window's children cannot be read");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    stack.assign(children, children + xcb_query_tree_children_length(tree.get()));
  }
  std::reverse(stack.begin(), stack.end());

  const xcb_atom_t net_name = atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  const xcb_atom_t net_pid = atom(c, "_NET_WM_PID");
  const xcb_atom_t net_type = atom(c, "_NET_WM_WINDOW_TYPE");
  const xcb_atom_t type_normal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
  const xcb_atom_t type_dialog = atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
  const xcb_atom_t frame = atom(c, "_NET_FRAME_EXTENTS");

  std::vector<WindowRecord> out;
  for (const std::uint32_t id : stack) {
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    if (!attributes || !geometry) continue;  // gone meanwhile
    WindowRecord record;
    record.id = id;
    record.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    record.override_redirect = attributes->override_redirect != 0;
    if (auto title = read_property(c, id, net_name); title && title->type == utf8) {
      record.title = title->bytes;
    } else if (auto old = read_property(c, id, XCB_ATOM_WM_NAME)) {
      record.title = old->type == XCB_ATOM_STRING ? latin1_to_utf8(old->bytes) : old->bytes;
    }
    if (const auto pid = as_u32(read_property(c, id, net_pid)); !pid.empty()) record.pid = pid[0];
    if (const auto types = as_u32(read_property(c, id, net_type)); !types.empty())
      record.tool = types[0] != type_normal && types[0] != type_dialog;
    std::int64_t width = geometry->width + 2 * geometry->border_width;
    std::int64_t height = geometry->height + 2 * geometry->border_width;
    if (const auto extents = as_u32(read_property(c, id, frame)); extents.size() == 4) {
      width += std::int64_t(extents[0]) + extents[1];
      height += std::int64_t(extents[2]) + extents[3];
    }
    record.width = static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
    record.height = static_cast<std::int32_t>(std::min<std::int64_t>(height, INT32_MAX));
    out.push_back(std::move(record));
  }
  return out;
}

namespace {

// The window's own area in screen coordinates.
std::optional<ScreenRect> placed(xcb_connection_t* c, xcb_window_t root, std::uint32_t id) {
  auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  auto place =
      reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
  if (!geometry || !place) return std::nullopt;
  return ScreenRect{place->dst_x, place->dst_y, geometry->width, geometry->height};
}

}  // namespace

std::optional<ScreenRect> window_rect(std::uint32_t id) {
  auto display = open_display();
  if (!display) return std::nullopt;
  return placed(XGetXCBConnection(display->get()),
                static_cast<xcb_window_t>(DefaultRootWindow(display->get())), id);
}

std::optional<Image> grab_window(std::uint32_t id) {
  auto display = open_display();
  if (!display) return std::nullopt;
  xcb_connection_t* c = XGetXCBConnection(display->get());
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display->get()));
  const auto rect = placed(c, root, id);
  auto screen = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
  if (!rect || !screen || rect->width == 0 || rect->height == 0) return std::nullopt;
  Image image;
  image.width = rect->width;
  image.height = rect->height;
  image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
  // The server hands out only the part of a window that lies on the screen.
  const auto visible = on_screen(*rect, screen->width, screen->height);
  if (!visible) return image;
  const ScreenRect part{visible->x - rect->x, visible->y - rect->y, visible->width, visible->height};
  if (!copy_part(c, id, part, image, part.x, part.y)) return std::nullopt;
  return image;
}

std::optional<Image> grab_screen(const ScreenRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  auto display = open_display();
  if (!display) return std::nullopt;
  xcb_connection_t* c = XGetXCBConnection(display->get());
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display->get()));
  auto screen = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
  if (!screen) return std::nullopt;
  Image image;
  image.width = rect.width;
  image.height = rect.height;
  image.pixels.assign(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4, 0);
  const auto visible = on_screen(rect, screen->width, screen->height);
  if (!visible) return image;
  if (!copy_part(c, root, *visible, image, visible->x - rect.x, visible->y - rect.y)) return std::nullopt;
  return image;
}

}  // namespace murvela::os::x11
