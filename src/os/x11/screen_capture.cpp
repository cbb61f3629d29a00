/*
 * Captures a screen area or a window from a thread that owns its X connection and hands frames to
 * a handler. start() launches run(), which sets up the connection, builds the handler and then
 * loops: wait for the next tick, drain events, check the cursor, and send a frame if something
 * changed. Pixels are fetched only when the handler calls read_pixels(), which leads back to
 * read() on the same thread. Because of that the capture state needs no lock; only the stop flag
 * and the handler's error go through mutex_, and ended_ is atomic.
 */
#include "os/x11/screen_capture.h"

#include <pthread.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/x11/xcb_reply.h"

namespace murvela::os::x11 {
namespace {

// xcb_connect returns an object even when it fails, and that one has to be released with
// xcb_disconnect too, so the pointer owns it before the error check.
struct Disconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using ConnectionPtr = std::unique_ptr<xcb_connection_t, Disconnect>;

struct Connection {
  ConnectionPtr c;
  xcb_screen_t* screen = nullptr;
};

Result<Connection> connect() {
  int number = 0;
  ConnectionPtr c(xcb_connect(nullptr, &number));
  if (xcb_connection_has_error(c.get())) {
    const char* name = std::getenv("DISPLAY");
    return make_error("An X11 call failed: cannot open the display \"" + std::string(name ? name : "") +
                      "\"");
  }
  auto it = xcb_setup_roots_iterator(xcb_get_setup(c.get()));
  // xcb_connect put the screen number from the display name in number; the roots list can only be
  // walked, so step to it one by one.
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  if (!it.rem) return make_error("An X11 call failed: the display has no screen");
  Connection out{std::move(c), it.data};
  return out;
}

// The extension data is cached by the connection and belongs to it, so it is not freed here.
bool present(xcb_connection_t* c, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* data = xcb_get_extension_data(c, extension);
  return data != nullptr && data->present;
}

// XFixes answers nothing before its version is agreed; the cursor image needs version 1.
bool start_xfixes(xcb_connection_t* c) {
  if (!present(c, &xcb_xfixes_id)) return false;
  auto answer = reply(xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 4, 0), nullptr));
  return answer && answer->major_version >= 1;
}

// As with XFixes, the version has to be agreed before other Damage requests are made. Without the
// extension the capture still works, but sends a frame on each tick.
bool start_damage(xcb_connection_t* c) {
  if (!present(c, &xcb_damage_id)) return false;
  auto answer = reply(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  return answer != nullptr;
}

bool start_composite(xcb_connection_t* c) {
  if (!present(c, &xcb_composite_id)) return false;
  auto answer = reply(xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), nullptr));
  return answer && (answer->major_version > 0 || answer->minor_version >= 2);  // NameWindowPixmap
}

// Only depths whose pixels are stored in 32 bits can be handed on as 4-byte pixels.
bool depth_has_32_bit_pixels(xcb_connection_t* c, std::uint8_t depth) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  auto it = xcb_setup_pixmap_formats_iterator(setup);
  for (; it.rem; xcb_format_next(&it))
    if (it.data->depth == depth) return it.data->bits_per_pixel == 32;
  return false;
}

// Takes ownership of error and frees it. A null error is fine: a broken connection gives no reply
// and no error either, and the text then goes without a code.
std::string request_failed(const char* what, xcb_generic_error_t* error) {
  std::string text = std::string("An X11 call failed: ") + what;
  if (error) text += " (X error " + std::to_string(error->error_code) + ")";
  std::free(error);
  return text;
}

// A SysV shared memory segment the server writes frames into.
class ShmSegment {
 public:
  ShmSegment(xcb_connection_t* c, std::size_t size) : c_(c) {
    const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (id < 0) return;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      // A SysV segment outlives the process unless it is marked for removal, so the failure path
      // marks it as well.
      shmctl(id, IPC_RMID, nullptr);
      return;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(c);
    // The checked call waits for the server's answer. It must have attached by id before the
    // segment is marked for removal below.
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_checked(c, seg, id, 0));
    // Once the server holds it the segment may be marked for removal: it goes when both let go.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
      std::free(error);
      shmdt(address);
      return;
    }
    // Set only when both sides are attached: ok() and the destructor take a null data_ to mean
    // that there is nothing to use or release.
    data_ = static_cast<std::uint8_t*>(address);
    seg_ = seg;
    size_ = size;
  }
  ShmSegment(const ShmSegment&) = delete;
  ShmSegment& operator=(const ShmSegment&) = delete;
  // Needs c_ to be still open. In X11Capture the segment is reset at the end of run(), and
  // connection_ is declared before shm_, so it is destroyed later in any case.
  ~ShmSegment() {
    if (!data_) return;
    xcb_shm_detach(c_, seg_);
    xcb_flush(c_);
    shmdt(data_);
  }
  bool ok() const { return data_ != nullptr; }
  std::uint8_t* data() const { return data_; }
  xcb_shm_seg_t seg() const { return seg_; }
  std::size_t size() const { return size_; }

 private:
  xcb_connection_t* c_;
  std::uint8_t* data_ = nullptr;
  xcb_shm_seg_t seg_ = 0;
  std::size_t size_ = 0;
};

// Draws the cursor image (premultiplied ARGB) over the pixels, its top-left corner at (left, top).
void blend_cursor(std::uint8_t* pixels, std::size_t pitch, std::int32_t width, std::int32_t height,
                  const std::uint32_t* cursor, std::int32_t cursor_width, std::int32_t cursor_height,
                  std::int32_t left, std::int32_t top) {
  // Starting at -top skips the rows above the picture: with top = -3 the first row drawn is cursor
  // row 3, onto picture row 0. The columns are clipped the same way.
  for (std::int32_t cy = std::max(0, -top); cy < cursor_height && top + cy < height; ++cy) {
    std::uint8_t* row = pixels + std::size_t(top + cy) * pitch;
    for (std::int32_t cx = std::max(0, -left); cx < cursor_width && left + cx < width; ++cx) {
      const std::uint32_t p = cursor[std::size_t(cy) * cursor_width + cx];
      const std::uint32_t alpha = p >> 24;
      if (alpha == 0) continue;
      std::uint8_t* d = row + std::size_t(left + cx) * 4;
      // The cursor's colours are already multiplied by its alpha, so only the picture is scaled.
      // With alpha 128, a cursor value of 100 and a picture value of 200: keep is 127, 200 * 127 /
      // 255 is 99, and the result is 199. The cap at 255 stops a wrap-around when a colour is
      // larger than its alpha allows.
      const std::uint32_t keep = 255 - alpha;
      d[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (p & 0xFF) + d[0] * keep / 255));
      d[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((p >> 8) & 0xFF) + d[1] * keep / 255));
      d[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, ((p >> 16) & 0xFF) + d[2] * keep / 255));
    }
  }
}

class X11Capture;

// A light handle that lives on run()'s stack for one handler call. It holds no pixels: each
// read_pixels() fetches them anew into the capture's buffer, which overwrites what an earlier view
// pointed to.
class X11Frame : public CaptureFrame {
 public:
  X11Frame(X11Capture& capture, std::uint32_t width, std::uint32_t height)
      : capture_(capture), width_(width), height_(height) {}
  std::uint32_t width() const override { return width_; }
  std::uint32_t height() const override { return height_; }
  Result<PixelView> read_pixels() override;

 private:
  X11Capture& capture_;
  std::uint32_t width_;
  std::uint32_t height_;
};

class X11Capture : public ScreenCapture {
 public:
  X11Capture(const CaptureRequest& request, std::function<std::unique_ptr<FrameHandler>()> make_handler)
      : request_(request), make_handler_(std::move(make_handler)) {}
  // Joins the thread before any member goes, since the thread uses them all through this.
  ~X11Capture() override { (void)stop(); }

  // Blocks until the thread has either failed in set_up() or built its handler, so the caller gets
  // set-up errors directly as the return value.
  Result<void> start() {
    std::promise<Result<void>> started;
    auto answer = started.get_future();
    thread_ = std::thread([this, started = std::move(started)]() mutable { run(started); });
    return answer.get();
  }

  // May be called again: once the thread is joined, a further call just returns the same result.
  // It must not be called from the handler, because the capture thread would then join itself.
  Result<void> stop() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Read without the lock, which is fine after the join: the only writer has finished.
    if (handler_error_) return make_error(*handler_error_);
    return {};
  }

  bool ended() const override { return ended_.load(); }

  Result<PixelView> read(std::uint32_t width, std::uint32_t height);

 private:
  Result<void> set_up();
  void run(std::promise<Result<void>>& started);
  void loop();
  // False when the window went away or the connection broke.
  bool handle_events();
  bool name_pixmap();
  bool cursor_moved();
  // Time between ticks: the explicit interval first, then the display's rate, then the wanted
  // rate, then 60. At 60 the division gives 16666 microseconds. The lower bounds of 1 keep a zero
  // interval from spinning and a zero rate from dividing by zero.
  std::chrono::microseconds period() const {
    if (request_.min_update_interval)
      return std::max(*request_.min_update_interval, std::chrono::microseconds(1));
    std::uint32_t hz = request_.refresh_hz;
    if (hz == 0) hz = request_.wanted_fps ? std::max<std::uint32_t>(*request_.wanted_fps, 1) : 60;
    return std::chrono::microseconds(1'000'000 / hz);
  }

  CaptureRequest request_;
  std::function<std::unique_ptr<FrameHandler>()> make_handler_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  // Guarded by mutex_, so that a stop cannot slip in between the wait's check and its sleep.
  bool stopping_ = false;
  std::atomic<bool> ended_{false};
  std::optional<std::string> handler_error_;

  // Owned by the capture thread from here on.
  Connection connection_;
  xcb_connection_t* c_ = nullptr;
  bool is_window_ = false;
  xcb_window_t window_ = 0;
  xcb_drawable_t source_ = 0;  // the root, or the window's named pixmap
  ScreenRect area_;            // monitor: on the screen; window: inside its pixmap
  // For a window, true only while it is on the screen and its pixmap could be named; run() sends
  // no frame otherwise.
  bool mapped_ = true;
  // Starts true so that the first frame comes without waiting for a change.
  bool dirty_ = true;
  bool draw_cursor_ = true;
  bool has_cursor_ = false;
  bool has_damage_ = false;
  bool use_shm_ = false;
  xcb_damage_damage_t damage_ = 0;
  std::uint8_t damage_event_ = 0;
  std::unique_ptr<ShmSegment> shm_;
  // Kept as a member because the PixelView from a plain read points into it and must outlive
  // read().
  Reply<xcb_get_image_reply_t> plain_image_{nullptr, &std::free};
  std::uint32_t cursor_serial_ = 0;
  std::int32_t cursor_x_ = -1, cursor_y_ = -1;
  Reply<xcb_xfixes_get_cursor_image_reply_t> cursor_image_{nullptr, &std::free};
};

Result<PixelView> X11Frame::read_pixels() { return capture_.read(width_, height_); }

Result<void> X11Capture::set_up() {
  auto connection = connect();
  if (!connection) return connection.take_error();
  connection_ = std::move(*connection);
  c_ = connection_.c.get();
  const xcb_window_t root = connection_.screen->root;
  draw_cursor_ = request_.cursor.value_or(true);
  has_cursor_ = draw_cursor_ && start_xfixes(c_);
  // Damage, shared memory and the cursor are optional and only switch a faster or fuller path on.
  // Composite, asked for below, is required for windows.
  has_damage_ = start_damage(c_);
  if (present(c_, &xcb_shm_id))
    use_shm_ = reply(xcb_shm_query_version_reply(c_, xcb_shm_query_version(c_), nullptr)) != nullptr;

  if (const auto* id = std::get_if<std::uint32_t>(&request_.item)) {
    is_window_ = true;
    window_ = *id;
    // Only a redirected window has an off-screen pixmap to name, so the redirection has to come
    // before name_pixmap().
    if (!start_composite(c_)) return make_error("An X11 call failed: the display has no Composite extension");
    auto attributes =
        reply(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window_), nullptr));
    if (!attributes)
      return make_error("An X11 call failed: the window " + std::to_string(window_) + " is gone");
    // Brings the map, unmap, resize and destroy events that handle_events() uses to follow the
    // window.
    const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &events);
    // Automatic redirection keeps the window on the screen as before while its pixels stay whole off-screen.
    xcb_composite_redirect_window(c_, window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    // A window that is not on the screen now (minimised, say) gives frames once it is mapped again.
    mapped_ = attributes->map_state == XCB_MAP_STATE_VIEWABLE && name_pixmap();
    // At this report level the server sends one event when the damage region stops being empty,
    // then stays quiet until run() empties it with a subtract.
    if (has_damage_) {
      damage_ = xcb_generate_id(c_);
      xcb_damage_create(c_, damage_, window_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
  } else {
    const ScreenRect rect = std::get<ScreenRect>(request_.item);
    // Cuts the area to the screen, since an image request that reaches outside it fails. An area
    // at x = 1000, 1920 wide, on a screen 2560 wide gets right = 2560 and a width of 1560.
    const std::int32_t right =
        std::min<std::int32_t>(rect.x + rect.width, connection_.screen->width_in_pixels);
    const std::int32_t bottom =
        std::min<std::int32_t>(rect.y + rect.height, connection_.screen->height_in_pixels);
    if (rect.x < 0 || rect.y < 0 || right <= rect.x || bottom <= rect.y)
      return make_error("An X11 call failed: the monitor lies outside the screen");
    area_ = ScreenRect{rect.x, rect.y, right - rect.x, bottom - rect.y};
    source_ = root;
    if (!depth_has_32_bit_pixels(c_, connection_.screen->root_depth))
      return make_error("An X11 call failed: the screen's pixels are not 32 bits");
    // Damage on the root covers the whole screen, so a change outside area_ gives a frame as well.
    if (has_damage_) {
      damage_ = xcb_generate_id(c_);
      xcb_damage_create(c_, damage_, root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    }
  }
  // The server assigns extension event codes at run time, so the code is worked out from the
  // extension's first event.
  if (has_damage_)
    damage_event_ = xcb_get_extension_data(c_, &xcb_damage_id)->first_event + XCB_DAMAGE_NOTIFY;
  xcb_flush(c_);
  if (xcb_connection_has_error(c_)) return make_error("An X11 call failed: the display connection broke");
  return {};
}

// The named pixmap holds the window as it is now; a resize or a new mapping gives it a new one.
bool X11Capture::name_pixmap() {
  // Drops the old pixmap first and clears source_, so that a failure below leaves nothing for
  // run() to free a second time.
  if (source_ != 0) xcb_free_pixmap(c_, source_);
  source_ = 0;
  auto geometry = reply(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr));
  if (!geometry || geometry->width == 0 || geometry->height == 0) return false;
  if (!depth_has_32_bit_pixels(c_, geometry->depth)) return false;
  const xcb_pixmap_t pixmap = xcb_generate_id(c_);
  // Checked, because the window may have been unmapped or destroyed since the geometry was read.
  // The caller stores the false in mapped_, which holds frames back.
  if (xcb_generic_error_t* error =
          xcb_request_check(c_, xcb_composite_name_window_pixmap_checked(c_, window_, pixmap))) {
    std::free(error);
    return false;
  }
  source_ = pixmap;
  // The pixmap includes the window's border, so the content starts border_width in from both
  // edges: a border of 2 around 800 by 600 gives the area (2, 2, 800, 600).
  area_ = ScreenRect{geometry->border_width, geometry->border_width, geometry->width, geometry->height};
  return true;
}

bool X11Capture::handle_events() {
  // Drains the whole queue without blocking, so many events between two ticks make at most one
  // frame.
  while (xcb_generic_event_t* raw = xcb_poll_for_event(c_)) {
    Reply<xcb_generic_event_t> event(raw, &std::free);
    const std::uint8_t type = event->response_type & 0x7F;
    // Type 0 is an error from a request sent without a check. Errors that do not concern the
    // captured window are dropped.
    if (type == 0) {
      // The window went away before its destruction could be reported to us.
      const auto* error = reinterpret_cast<xcb_generic_error_t*>(raw);
      if (is_window_ && error->resource_id == window_ &&
          (error->error_code == XCB_WINDOW || error->error_code == XCB_DRAWABLE))
        return false;
    } else if (has_damage_ && type == damage_event_) {
      dirty_ = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      if (reinterpret_cast<xcb_destroy_notify_event_t*>(raw)->window == window_) return false;
    } else if (type == XCB_UNMAP_NOTIFY) {
      if (reinterpret_cast<xcb_unmap_notify_event_t*>(raw)->window == window_) mapped_ = false;
    } else if (type == XCB_MAP_NOTIFY) {
      if (reinterpret_cast<xcb_map_notify_event_t*>(raw)->window == window_) {
        mapped_ = name_pixmap();
        dirty_ = true;
      }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(raw);
      // Plain moves send this event too; only a change of size makes the named pixmap stale.
      if (configure->window == window_ && mapped_ &&
          (configure->width != area_.width || configure->height != area_.height)) {
        mapped_ = name_pixmap();
        dirty_ = true;
      }
    }
  }
  return !xcb_connection_has_error(c_);
}

// Fetches the cursor and tells whether it moved or changed shape since the last frame.
bool X11Capture::cursor_moved() {
  if (!has_cursor_) return false;
  cursor_image_.reset(xcb_xfixes_get_cursor_image_reply(c_, xcb_xfixes_get_cursor_image(c_), nullptr));
  if (!cursor_image_) return false;
  const bool moved = cursor_image_->x != cursor_x_ || cursor_image_->y != cursor_y_ ||
                     cursor_image_->cursor_serial != cursor_serial_;
  cursor_x_ = cursor_image_->x;
  cursor_y_ = cursor_image_->y;
  cursor_serial_ = cursor_image_->cursor_serial;
  return moved;
}

Result<PixelView> X11Capture::read(std::uint32_t width, std::uint32_t height) {
  // Keeps the request inside the area, so the server is not asked for pixels beyond it.
  width = std::min<std::uint32_t>(width, static_cast<std::uint32_t>(area_.width));
  height = std::min<std::uint32_t>(height, static_cast<std::uint32_t>(area_.height));
  const std::size_t bytes = std::size_t(width) * height * 4;
  // The segment only ever grows. The floor of 1920 * 1080 * 4 = 8294400 bytes lets a small window
  // be resized many times without a new one.
  if (shm_ && shm_->size() < bytes) shm_.reset();
  if (!shm_ && use_shm_) {
    shm_ = std::make_unique<ShmSegment>(c_, std::max(bytes, std::size_t(1920) * 1080 * 4));
    // A server on another machine or in another IPC namespace cannot attach it: read plainly from then on.
    if (!shm_->ok()) {
      shm_.reset();
      use_shm_ = false;
    }
  }
  std::uint8_t* pixels = nullptr;
  xcb_generic_error_t* error = nullptr;
  if (shm_) {
    // The reply carries only details of the image; the pixels are already in the segment once it
    // arrives.
    auto answer = reply(xcb_shm_get_image_reply(
        c_,
        xcb_shm_get_image(c_, source_, static_cast<std::int16_t>(area_.x), static_cast<std::int16_t>(area_.y),
                          static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, shm_->seg(), 0),
        &error));
    if (!answer) return make_error(request_failed("the frame cannot be read", error));
    pixels = shm_->data();
  } else {
    plain_image_.reset(xcb_get_image_reply(
        c_,
        xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, source_, static_cast<std::int16_t>(area_.x),
                      static_cast<std::int16_t>(area_.y), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height), ~0u),
        &error));
    if (!plain_image_) return make_error(request_failed("the frame cannot be read", error));
    // Checked before the pixels are used, because blending and the handler both rely on height
    // full rows.
    if (std::size_t(xcb_get_image_data_length(plain_image_.get())) < bytes)
      return make_error("An X11 call failed: the frame came back short");
    pixels = xcb_get_image_data(plain_image_.get());
  }
  const std::size_t pitch = std::size_t(width) * 4;
  // The server leaves the fourth byte undefined at depth 24; consumers may read it as alpha.
  if (draw_cursor_ && cursor_image_) {
    // The cursor's position is in screen coordinates, so the captured area's place on the screen
    // is taken off. A window's area_ is relative to its pixmap, so its place is asked for anew and
    // follows moves.
    std::int32_t origin_x = area_.x, origin_y = area_.y;
    if (is_window_) {
      auto place = reply(xcb_translate_coordinates_reply(
          c_, xcb_translate_coordinates(c_, window_, connection_.screen->root, 0, 0), nullptr));
      if (place) {
        origin_x = place->dst_x;
        origin_y = place->dst_y;
      }
    }
    // The hotspot is the point the position refers to: x = 500 with a hotspot of 4 and an origin
    // of 300 puts the image's left edge at 196.
    blend_cursor(pixels, pitch, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                 xcb_xfixes_get_cursor_image_cursor_image(cursor_image_.get()), cursor_image_->width,
                 cursor_image_->height, cursor_image_->x - cursor_image_->xhot - origin_x,
                 cursor_image_->y - cursor_image_->yhot - origin_y);
  }
  return PixelView{pixels, pitch};
}

void X11Capture::run(std::promise<Result<void>>& started) {
  pthread_setname_np(pthread_self(), "x11-capture");
  auto ready = set_up();
  if (!ready) {
    // Set before the promise is fulfilled, so whoever start() wakes already sees the capture as
    // ended.
    ended_ = true;
    started.set_value(std::move(ready));
    return;
  }
  // Built on this thread and before the promise is fulfilled, so start() returns with the handler
  // in place.
  auto handler = make_handler_();
  started.set_value({});
  const auto step = period();
  auto next = std::chrono::steady_clock::now();
  while (true) {
    {
      std::unique_lock lock(mutex_);
      // True means a stop was asked for; false means the tick is due. The first tick is due at
      // once.
      if (wake_.wait_until(lock, next, [&] { return stopping_; })) break;
    }
    // On time, ticks keep an even step from one another. After a slow handler the schedule moves
    // up to now, so missed ticks are not made up in a burst.
    next = std::max(next + step, std::chrono::steady_clock::now());
    if (!handle_events()) break;
    const bool moved = cursor_moved();
    // Skipped before dirty_ is cleared, so a pending change is still there when the window is
    // mapped again.
    if (is_window_ && !mapped_) continue;
    if (!has_damage_ || moved) dirty_ = true;
    if (!dirty_) continue;
    dirty_ = false;
    // Damage that lands while this frame is read is reported again and makes the next frame.
    if (has_damage_) xcb_damage_subtract(c_, damage_, XCB_NONE, XCB_NONE);
    X11Frame frame(*this, static_cast<std::uint32_t>(area_.width), static_cast<std::uint32_t>(area_.height));
    if (auto handled = handler->on_frame_arrived(frame); !handled) {
      std::lock_guard lock(mutex_);
      handler_error_ = handled.error();
      break;
    }
  }
  ended_ = true;
  // The handler is destroyed on the thread that built it, and the segment goes while the
  // connection is still open.
  handler.reset();
  shm_.reset();
  // Undoes the redirection with the same mode it was made with. A broken connection is left alone,
  // as no request can reach the server.
  if (is_window_ && !xcb_connection_has_error(c_)) {
    if (source_ != 0) xcb_free_pixmap(c_, source_);
    xcb_composite_unredirect_window(c_, window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c_);
  }
}

}  // namespace

Result<bool> cursor_capture_supported() {
  auto connection = connect();
  if (!connection) return connection.take_error();
  return start_xfixes(connection->c.get());
}

// Only opening the display can fail here; once it opens, the answer is true.
Result<bool> border_setting_supported() {
  auto connection = connect();
  if (!connection) return connection.take_error();
  return true;
}

Result<bool> min_update_interval_supported() {
  auto connection = connect();
  if (!connection) return connection.take_error();
  return true;
}

Result<std::unique_ptr<ScreenCapture>> start_capture(
    const CaptureRequest& request, std::function<std::unique_ptr<FrameHandler>()> make_handler) {
  auto capture = std::make_unique<X11Capture>(request, std::move(make_handler));
  try {
    // On failure the capture is destroyed here, and its destructor joins the finished thread.
    if (auto started = capture->start(); !started) return started.take_error();
  } catch (const std::system_error& error) {
    return make_error(error.what());
  }
  return std::unique_ptr<ScreenCapture>(std::move(capture));
}

}  // namespace murvela::os::x11
