/*
 * Lists monitors and top-level windows and copies pixels from the root window or from one window's
 * off-screen pixmap. Each public call opens its own display connection through open_display,
 * directly or by way of open_root, and shares no state with other calls. The grabs meet in two
 * helpers: copy_part brings pixels over the socket, and scaled_read first has the server shrink
 * them into a small pixmap, then calls copy_part on that. For a window, the order is redirect,
 * name the pixmap, wait for painting if no compositing manager runs, read, then release
 * everything.
 */
#include "os/x11/capture_targets.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <poll.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "os/x11/transient_display.h"
#include "os/x11/xcb_reply.h"

namespace murvela::os::x11 {
namespace {

Result<TransientDisplay> open_display() {
  auto display = TransientDisplay::open();
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    // getenv gives null when DISPLAY is unset, and a std::string must not be built from null,
    // hence the empty text in its place.
    return make_error("An X11 call failed: cannot open the display \"" + std::string(name ? name : "") +
                      "\"");
  }
  return std::move(*display);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet, so XCB_ATOM_NONE comes back
  // when the request itself failed. read_property treats that value as a missing property.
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
  // The length is counted in 4-byte units, so 1 << 16 reads at most 256 KiB and a longer value is
  // cut there. A property that does not exist still gets a reply, with type XCB_ATOM_NONE, which
  // is why the type is tested as well.
  auto answer = reply(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
      nullptr));
  if (!answer || answer->type == XCB_ATOM_NONE) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(answer.get()));
  return Property{answer->type, answer->format,
                  std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(answer.get())))};
}

// An absent property and one of another format both give an empty list, so callers need one test.
// XCB delivers format 32 values packed at 4 bytes each, unlike Xlib, which widens them to long;
// the byte count divided by 4 is therefore the number of values.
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
      // Latin-1 bytes equal their code points, so two UTF-8 bytes are enough: 0xE9 becomes 0xC3
      // (0xC0 | 3) and 0xA9 (0x80 | 0x29).
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return text;
}

// The monitor name descriptor (tag 0xFC) of an EDID block, up to its line feed, without trailing spaces.
std::string edid_name(const unsigned char* edid, std::size_t size) {
  if (size < 128) return {};
  // The four 18-byte descriptors of the base block start at 54, 72, 90 and 108; the last ends at
  // 126, inside the 128 bytes checked above.
  for (std::size_t offset = 54; offset + 18 <= 126; offset += 18) {
    const unsigned char* d = edid + offset;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFC) continue;
    std::string name;
    // The text starts at byte 5 of the descriptor and has room for 13 characters. A name that
    // fills them all has no line feed, so the index limit ends it.
    for (std::size_t i = 5; i < 18 && d[i] != '\n'; ++i) name.push_back(static_cast<char>(d[i]));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return latin1_to_utf8(name);
  }
  return {};
}

std::string output_name(Display* display, RROutput output) {
  // True means the atom is looked up without being created: if it does not exist on this server,
  // no output can carry the property.
  const Atom edid = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
  if (edid == None) return {};
  unsigned char* data = nullptr;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  // 64 is again in 4-byte units, so up to 256 bytes are read, enough for the 128-byte base block
  // that edid_name needs. With format 8 the item count is also the byte count.
  if (XRRGetOutputProperty(display, output, edid, 0, 64, False, False, AnyPropertyType, &type, &format,
                           &count, &left, &data) != Success)
    return {};
  std::string name = format == 8 && data ? edid_name(data, count) : std::string();
  if (data) XFree(data);
  return name;
}

// The pixel clock divided by the pixels of a whole frame, blanking included: 148500000 / (2200 *
// 1125) = 60 Hz. Double scan sends each line twice and so halves the rate; interlacing sends half
// the lines per field and so doubles it.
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
  // The sums are made in 64 bits because x + width can exceed 32. A rectangle at x = -100 with
  // width 300 on a 1920 wide screen gives left 0, right 200 and so a visible width of 200.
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
  // Position and size are narrowed to 16 bits here, so callers must pass a part that fits. The
  // server also refuses an area that reaches outside the drawable, or off the screen for a window;
  // that arrives as a null reply.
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
  // Depth counts the used bits, not the stored ones. This check establishes that the reply holds 4
  // bytes per pixel for the whole part, so the row copies below stay inside it.
  if (length < row * static_cast<std::size_t>(part.height)) return false;
  const std::uint8_t* data = xcb_get_image_data(answer.get());
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  // Row by row, because the image may be wider than the part. With an image 300 pixels wide the
  // stride is 1200 bytes, and into_x = 100 starts each row 400 bytes in. The caller must have
  // sized image.pixels already and left room for the part at that place.
  for (std::int32_t y = 0; y < part.height; ++y)
    std::memcpy(image.pixels.data() + static_cast<std::size_t>(into_y + y) * stride +
                    static_cast<std::size_t>(into_x) * 4,
                data + static_cast<std::size_t>(y) * row, row);
  return true;
}

bool succeeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  // Waits until the server has handled the request, a full round trip. The cookie must come from a
  // "_checked" call; errors of the unchecked ones arrive in the event queue and would be missed
  // here.
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  std::free(error);
  return error == nullptr;
}

// The RENDER format of a visual; none when the server has no RENDER or does not know the visual.
std::optional<xcb_render_pictformat_t> format_of(xcb_connection_t* c, xcb_visualid_t visual) {
  // This reply belongs to xcb's cache for the connection and must not be freed, unlike those
  // wrapped in reply().
  const xcb_query_extension_reply_t* render = xcb_get_extension_data(c, &xcb_render_id);
  if (!render || !render->present) return std::nullopt;
  auto version = reply(xcb_render_query_version_reply(
      c, xcb_render_query_version(c, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION), nullptr));
  // Filters and transforms came with 0.6.
  if (!version || (version->major_version == 0 && version->minor_version < 6)) return std::nullopt;
  auto formats = reply(xcb_render_query_pict_formats_reply(c, xcb_render_query_pict_formats(c), nullptr));
  if (!formats) return std::nullopt;
  // The format is searched by visual because depth alone does not settle it: several visuals of
  // one depth can order their colour channels differently. The iterators point into formats, which
  // has to stay alive during the walk.
  for (auto s = xcb_render_query_pict_formats_screens_iterator(formats.get()); s.rem;
       xcb_render_pictscreen_next(&s))
    for (auto d = xcb_render_pictscreen_depths_iterator(s.data); d.rem; xcb_render_pictdepth_next(&d))
      for (auto v = xcb_render_pictdepth_visuals_iterator(d.data); v.rem; xcb_render_pictvisual_next(&v))
        if (v.data->visual == visual) return v.data->format;
  return std::nullopt;
}

// Scales a part of a drawable (in its own coordinates) down on the server into a pixmap of the given size and
// reads only that. The filter averages a box of source pixels per pixel, as the client-side scaler does; the
// edges repeat outwards instead of fading into nothing.
std::optional<Image> scaled_read(xcb_connection_t* c, xcb_drawable_t drawable, std::uint8_t depth,
                                 xcb_visualid_t visual, const ScreenRect& part, const ScaledSize& size) {
  // A pixmap side is 16 bits; enlarging is left to the client.
  if (size.width <= 0 || size.height <= 0 || size.width > 32767 || size.height > 32767 ||
      size.width > part.width || size.height > part.height)
    return std::nullopt;
  const auto format = format_of(c, visual);
  if (!format) return std::nullopt;

  const xcb_render_picture_t source = xcb_generate_id(c);
  // The values must follow the order of the mask bits, repeat before subwindow mode. Including
  // inferiors matters when the drawable is the root: without it, child windows would be clipped
  // out of the picture.
  const std::uint32_t source_values[] = {XCB_RENDER_REPEAT_PAD, XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS};
  if (!succeeded(c, xcb_render_create_picture_checked(c, source, drawable, *format,
                                                      XCB_RENDER_CP_REPEAT | XCB_RENDER_CP_SUBWINDOW_MODE,
                                                      source_values)))
    return std::nullopt;
  // Source pixels per result pixel, at least 1 because enlarging was turned away above. 1920 to
  // 1280 gives 1.5.
  const double sx = double(part.width) / size.width;
  const double sy = double(part.height) / size.height;
  // RENDER numbers are 16.16 fixed point: 1.5 is sent as 98304.
  const auto fixed = [](double v) { return static_cast<xcb_render_fixed_t>(std::lround(v * 65536.0)); };
  // From a pixel of the small picture to the place it samples in the drawable.
  const xcb_render_transform_t transform{fixed(sx), 0, fixed(part.x), 0, fixed(sy), fixed(part.y),
                                         0,         0, fixed(1)};
  xcb_render_set_picture_transform(c, source, transform);
  // The box is rounded up to whole pixels so that no source pixel between two samples is skipped:
  // a ratio of 1.5 uses 2, a ratio of 3 uses 3. The small subtraction absorbs floating-point noise
  // just above a whole number.
  const int kw = static_cast<int>(std::ceil(sx - 1e-9));
  const int kh = static_cast<int>(std::ceil(sy - 1e-9));
  // The convolution filter expects its width and height first, both in fixed point, then width *
  // height weights.
  std::vector<xcb_render_fixed_t> kernel(2 + std::size_t(kw) * std::size_t(kh));
  kernel[0] = fixed(kw);
  kernel[1] = fixed(kh);
  // Weights summing to exactly one, so a flat colour keeps its value.
  const std::int32_t cells = kw * kh;
  // 65536 is 1.0 in fixed point, and the remainder is handed out one unit at a time. For a 3 by 3
  // box, 65536 / 9 = 7281 with 7 left over, so seven weights are 7282 and two are 7281.
  for (std::int32_t i = 0; i < cells; ++i)
    kernel[2 + std::size_t(i)] = 65536 / cells + (i < 65536 % cells ? 1 : 0);
  const char filter[] = "convolution";
  // Checked, because a server may refuse the filter, for instance for its size; the result is then
  // none and the caller decides what to do instead. The name is sent by length, so the terminating
  // zero is left out.
  if (!succeeded(
          c, xcb_render_set_picture_filter_checked(c, source, sizeof filter - 1, filter,
                                                   static_cast<std::uint32_t>(kernel.size()), kernel.data())))
    return std::nullopt;

  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  const xcb_render_picture_t target = xcb_generate_id(c);
  // The pixmap takes the drawable's depth because a picture's format must have the same depth as
  // what it is made on.
  if (!succeeded(c,
                 xcb_create_pixmap_checked(c, depth, pixmap, drawable, static_cast<std::uint16_t>(size.width),
                                           static_cast<std::uint16_t>(size.height))) ||
      !succeeded(c, xcb_render_create_picture_checked(c, target, pixmap, *format, 0, nullptr)))
    return std::nullopt;
  // The source offset is 0, 0 because the transform already adds part.x and part.y. SRC overwrites
  // the target, so the undefined contents of a new pixmap do not show through.
  xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, source, XCB_RENDER_PICTURE_NONE, target, 0, 0, 0, 0, 0, 0,
                       static_cast<std::uint16_t>(size.width), static_cast<std::uint16_t>(size.height));
  Image image;
  image.width = size.width;
  image.height = size.height;
  image.pixels.assign(std::size_t(size.width) * std::size_t(size.height) * 4, 0);
  // Requests on one connection are handled in order, so this read sees the finished composite
  // without a separate sync.
  const bool read = copy_part(c, pixmap, {0, 0, size.width, size.height}, image, 0, 0);
  xcb_render_free_picture(c, target);
  xcb_render_free_picture(c, source);
  xcb_free_pixmap(c, pixmap);
  if (!read) return std::nullopt;
  return image;
}

}  // namespace

Result<std::vector<MonitorRecord>> monitors() {
  auto display = open_display();
  if (!display) return display.take_error();
  Display* d = display->get();
  const Window root = DefaultRootWindow(d);
  int count = 0;
  // True asks for active monitors only. The list and the resources are separate allocations; m
  // points into the list, so both are released after the loop.
  XRRMonitorInfo* list = XRRGetMonitors(d, root, True, &count);
  if (list == nullptr) return make_error("An X11 call failed: the display has no monitor list (RandR)");
  // The "Current" form returns what the server already knows and does not make it probe the
  // outputs again. If it fails, the monitors are still reported, with their rectangles but no name
  // or mode.
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
  std::vector<MonitorRecord> out;
  for (int i = 0; i < count; ++i) {
    const XRRMonitorInfo& m = list[i];
    MonitorRecord record;
    record.rect = ScreenRect{m.x, m.y, m.width, m.height};
    // A monitor can span several outputs; the first one supplies the name and the mode.
    if (m.noutput > 0 && resources != nullptr) {
      record.name = output_name(d, m.outputs[0]);
      if (XRROutputInfo* output = XRRGetOutputInfo(d, resources, m.outputs[0])) {
        // An output without a CRTC shows nothing and has no current mode, so the mode fields stay
        // 0.
        if (output->crtc != None) {
          if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(d, resources, output->crtc)) {
            for (int k = 0; k < resources->nmode; ++k) {
              const XRRModeInfo& mode = resources->modes[k];
              // The CRTC names its mode by id, and the sizes and timings are in the shared
              // resource list. The mode's size can differ from the rectangle, for example on a
              // rotated monitor, where width and height are swapped.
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

Result<std::vector<TopLevelWindow>> windows() {
  auto display = open_display();
  if (!display) return display.take_error();
  xcb_connection_t* c = XGetXCBConnection(display->get());
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(display->get()));

  // Bottom to top, the way both lists give it.
  std::vector<std::uint32_t> stack = as_u32(read_property(c, root, atom(c, "_NET_CLIENT_LIST_STACKING")));
  // Empty when no window manager publishes the list. The root's children then stand in, and these
  // can include unmapped and override-redirect windows, which the record's flags let a caller tell
  // apart.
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

  std::vector<TopLevelWindow> out;
  for (const std::uint32_t id : stack) {
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    // A window can close between the listing and these requests; its replies are then null and it
    // is skipped without failing the list.
    if (!attributes || !geometry) continue;  // gone meanwhile
    TopLevelWindow record;
    record.id = id;
    record.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    record.override_redirect = attributes->override_redirect != 0;
    // If interning UTF8_STRING failed, utf8 is XCB_ATOM_NONE, which read_property never returns as
    // a type, so the older title is used.
    if (auto title = read_property(c, id, net_name); title && title->type == utf8) {
      record.title = title->bytes;
    } else if (auto old = read_property(c, id, XCB_ATOM_WM_NAME)) {
      // The STRING type is Latin-1 by convention. Other types, such as compound text, are passed
      // on byte for byte.
      record.title = old->type == XCB_ATOM_STRING ? latin1_to_utf8(old->bytes) : old->bytes;
    }
    if (const auto pid = as_u32(read_property(c, id, net_pid)); !pid.empty()) record.pid = pid[0];
    // A window may list several types in order of preference, and the first one decides. Without
    // the property, tool stays false.
    if (const auto types = as_u32(read_property(c, id, net_type)); !types.empty())
      record.tool = types[0] != type_normal && types[0] != type_dialog;
    // X reports the size without the border, which lies on both sides.
    std::int64_t width = geometry->width + 2 * geometry->border_width;
    std::int64_t height = geometry->height + 2 * geometry->border_width;
    // The four values are left, right, top and bottom. An 800 by 600 window without border and
    // with extents 2, 2, 30, 2 becomes 804 by 632. They come from another program and can be as
    // large as 32 bits allow, hence the 64-bit sums and the cap below.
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
  // The position in the geometry is relative to the parent, which is often the window manager's
  // frame, so it serves for the size alone. Translating the window's own 0, 0 to the root gives
  // the true place, inside the border.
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

namespace {

// A picture read whole only when the server cannot scale it: at most this many pixels.
constexpr std::int64_t kLargestUnscaledRead = 8 << 20;

bool extension_ready(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data != nullptr && data->present;
}

// Whether a compositing manager runs, which keeps every top-level window's content off the screen.
bool compositing(xcb_connection_t* c, int screen) {
  // The manager holds one selection per screen, such as "_NET_WM_CM_S0". An owner means that one
  // is running.
  const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  auto owner =
      reply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, name.c_str())), nullptr));
  return owner && owner->owner != XCB_WINDOW_NONE;
}

// A window just redirected is painted into its pixmap by its own program once told to: waits until its
// damage has rested a moment, or for a bounded while when the program does not paint.
void wait_for_paint(xcb_connection_t* c, xcb_damage_damage_t damage, std::uint8_t damage_event) {
  using Clock = std::chrono::steady_clock;
  constexpr auto kFirstPaint = std::chrono::milliseconds(400);
  constexpr auto kRest = std::chrono::milliseconds(25);
  const auto give_up = Clock::now() + kFirstPaint;
  // Empty until the first damage arrives. Until then the 400 ms limit applies; afterwards 25 ms
  // without new damage end the wait. Damage seen at 10 ms and 30 ms ends it at 55 ms, while a
  // window that repaints steadily is cut off at 400 ms.
  std::optional<Clock::time_point> rested;
  for (;;) {
    bool painted = false;
    // The whole queue is drained before sleeping, because poll() watches the socket and does not
    // see events xcb has already read. The mask removes the bit that marks events sent by another
    // client.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      painted |= (event->response_type & 0x7F) == damage_event;
      std::free(event);
    }
    if (painted) {
      // At the non-empty level the server reports again only after the damage region has been
      // emptied, so without this later painting would go unnoticed. The flush sends the request
      // before the thread sleeps.
      xcb_damage_subtract(c, damage, XCB_NONE, XCB_NONE);
      xcb_flush(c);
      rested = Clock::now() + kRest;
    }
    const auto until = rested ? std::min(*rested, give_up) : give_up;
    const auto now = Clock::now();
    if (now >= until) return;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // The cast to milliseconds rounds down, so one is added; with 0.4 ms left the timeout would
    // otherwise be 0 and the loop would spin. A failing poll, such as one interrupted by a signal,
    // ends the wait early and the pixmap is read as it is.
    if (poll(&fd, 1, static_cast<int>(ms) + 1) < 0) return;
  }
}

}  // namespace

std::optional<Image> grab_window_part(std::uint32_t id, const ScreenRect& part, const ScaledSize& size) {
  if (part.x < 0 || part.y < 0 || part.width <= 0 || part.height <= 0 || size.width <= 0 || size.height <= 0)
    return std::nullopt;
  auto display = open_display();
  if (!display) return std::nullopt;
  xcb_connection_t* c = XGetXCBConnection(display->get());
  if (!extension_ready(c, &xcb_composite_id)) return std::nullopt;
  // Naming a window's pixmap came with Composite 0.2.
  auto version = reply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  if (!version || (version->major_version == 0 && version->minor_version < 2)) return std::nullopt;
  auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
  auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
  // A window that is not viewable has no pixmap to name.
  if (!geometry || !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return std::nullopt;
  // The sums are widened so that a huge part cannot wrap around and pass. The part has to lie
  // wholly inside the window; it is not clipped.
  if (geometry->width > kLargestWindowSide || geometry->height > kLargestWindowSide ||
      std::int64_t(part.x) + part.width > geometry->width ||
      std::int64_t(part.y) + part.height > geometry->height)
    return std::nullopt;

  // Without a compositing manager nothing keeps the covered parts: the window paints them once redirected.
  const bool kept = compositing(c, DefaultScreen(display->get()));
  std::optional<xcb_damage_damage_t> damage;
  std::uint8_t damage_event = 0;
  if (!kept && extension_ready(c, &xcb_damage_id) &&
      reply(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr))) {
    damage = xcb_generate_id(c);
    // Created before the redirect, so that painting the redirect sets off is not missed.
    xcb_damage_create(c, *damage, id, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    // The server assigns each extension its event numbers at run time, so the damage event is an
    // offset from that base.
    damage_event = xcb_get_extension_data(c, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
  }
  // Automatic redirection lets the server go on drawing the window on the screen, and it can
  // coexist with a compositing manager's own redirection of the same window.
  xcb_composite_redirect_window(c, id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  // Checked, since the window may have closed or been unmapped by now. The name keeps this pixmap
  // alive even if the window is resized during the read.
  const bool named = succeeded(c, xcb_composite_name_window_pixmap_checked(c, id, pixmap));
  if (named && damage) wait_for_paint(c, *damage, damage_event);

  std::optional<Image> image;
  if (named) {
    // The pixmap holds the border too.
    const ScreenRect in_pixmap{part.x + geometry->border_width, part.y + geometry->border_width, part.width,
                               part.height};
    if (size.width <= part.width && size.height <= part.height)
      image = scaled_read(c, pixmap, geometry->depth, attributes->visual, in_pixmap, size);
    // The fallback returns the part at its own size, not at the requested one, so callers must go
    // by the image's width and height. The limit is 8388608 pixels, 32 MiB: 3840 by 2160 (8294400)
    // passes, a larger part gives none.
    if (!image && std::int64_t(part.width) * part.height <= kLargestUnscaledRead) {
      Image whole;
      whole.width = part.width;
      whole.height = part.height;
      whole.pixels.resize(std::size_t(part.width) * std::size_t(part.height) * 4);
      if (copy_part(c, pixmap, in_pixmap, whole, 0, 0)) image = std::move(whole);
    }
    xcb_free_pixmap(c, pixmap);
  }
  if (damage) xcb_damage_destroy(c, *damage);
  // The update mode has to be the one used for the redirect, or the server refuses the request.
  // This is reached whether or not the pixmap could be named.
  xcb_composite_unredirect_window(c, id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  // Nothing after this waits for a reply, so the flush is what sends the release requests.
  xcb_flush(c);
  return image;
}

namespace {

// A connection of its own, with the screen's root window and the root's geometry.
struct Root {
  std::optional<TransientDisplay> display;
  // Borrowed from display and usable only as long as that member lives.
  xcb_connection_t* c = nullptr;
  xcb_window_t window = 0;
  Reply<xcb_get_geometry_reply_t> geometry{nullptr, &std::free};
};

std::optional<Root> open_root() {
  auto display = open_display();
  if (!display) return std::nullopt;
  Root root;
  root.display = std::move(*display);
  // Taken from root.display, because the local display has been moved from by now.
  root.c = XGetXCBConnection(root.display->get());
  root.window = static_cast<xcb_window_t>(DefaultRootWindow(root.display->get()));
  root.geometry = reply(xcb_get_geometry_reply(root.c, xcb_get_geometry(root.c, root.window), nullptr));
  if (!root.geometry) return std::nullopt;
  return root;
}

}  // namespace

std::optional<Image> grab_screen(const ScreenRect& rect) {
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  auto root = open_root();
  if (!root) return std::nullopt;
  xcb_connection_t* c = root->c;
  const auto& screen = root->geometry;
  Image image;
  image.width = rect.width;
  image.height = rect.height;
  // Zeroed so that the areas the rectangle covers beyond the screen have defined contents.
  image.pixels.assign(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 4, 0);
  const auto visible = on_screen(rect, screen->width, screen->height);
  // A rectangle wholly off the screen is not a failure: it gives an all-zero picture of the
  // requested size.
  if (!visible) return image;
  // The server would refuse a read past the screen's edge, so the visible part alone is read and
  // put where it belongs. With rect.x = -100, visible->x is 0 and into_x is 100, which leaves the
  // first 100 columns zero.
  if (!copy_part(c, root->window, *visible, image, visible->x - rect.x, visible->y - rect.y))
    return std::nullopt;
  return image;
}

std::optional<Image> grab_screen_scaled(const ScreenRect& rect, const ScaledSize& size) {
  if (rect.width <= 0 || rect.height <= 0) return std::nullopt;
  auto root = open_root();
  if (!root) return std::nullopt;
  xcb_connection_t* c = root->c;
  const auto& screen = root->geometry;
  // The geometry already gives the depth; the visual, which scaled_read needs to find the RENDER
  // format, is in the attributes.
  auto attributes =
      reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root->window), nullptr));
  if (!attributes) return std::nullopt;
  const auto visible = on_screen(rect, screen->width, screen->height);
  // Any clipping means refusal. A 200 wide area at x = 1800 on a 1920 wide screen is cut to 120
  // and gives none here, whereas grab_screen returns it with zeros in the last 80 columns.
  if (!visible || visible->x != rect.x || visible->y != rect.y || visible->width != rect.width ||
      visible->height != rect.height)
    return std::nullopt;
  return scaled_read(c, root->window, screen->depth, attributes->visual, rect, size);
}

}  // namespace murvela::os::x11
