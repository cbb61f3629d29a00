/*
 * Tests the capture's settings and its frame handler without a display. The settings tests answer
 * the support queries with fixed functions and compare the chosen interval and the log records.
 * The handler tests pass fake frames in and take the converted I420 frame from the shared slot,
 * checking its size, its colours against reference formulas and who owns its buffer. The handler
 * also shares a frame counter and the captured size with its caller, and these are checked
 * alongside the slot.
 */
#include "native_share/frame_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace murvela::share {
namespace {

// The three answers a support query can give. A query that fails is treated like one that says no.
Result<bool> yes() { return true; }
Result<bool> no() { return false; }
Result<bool> fails() { return make_error("no display"); }

struct Planned {
  ShareCaptureSettings settings;
  std::vector<std::string> records;
};

// Builds the settings for one fixed target and collects the records that would go to the log.
Planned plan(std::uint32_t refresh_hz, std::uint32_t fps, CaptureSupport support = {yes, yes, yes}) {
  Planned out{{}, {}};
  out.settings = build_capture_settings(std::uint32_t{7}, refresh_hz, fps, {}, support,
                                        [&](std::string_view text) { out.records.emplace_back(text); });
  return out;
}

TEST(CaptureSettings, PacingAsksForOneFrameEveryNRefreshesOneMillisecondShort) {
  struct Case {
    std::uint32_t refresh_hz, fps;
    long long interval_us;  // -1: left to the system
    const char* record;
  };
  // The interval is n refreshes less 1000 µs, where n is the refresh rate divided by the frame
  // rate, rounded down. For 144 Hz and 60 fps n is 2, so 13888 - 1000 = 12888. At 1000 Hz one
  // refresh is 1000 µs and nothing would remain, so the result is held at 1000. A refresh rate
  // that is not above the frame rate, or a zero on either side, sets no interval.
  const Case cases[] = {
      {144, 60, 12888,
       "tela a 144 Hz: captura limitada a 1 quadro a cada 2 vblank(s) (~72/s) para 60 fps de saída"},
      {60, 30, 32333,
       "tela a 60 Hz: captura limitada a 1 quadro a cada 2 vblank(s) (~30/s) para 30 fps de saída"},
      {120, 50, 15666, nullptr},
      {240, 60, 15666, nullptr},
      {100, 30, 29000,
       "tela a 100 Hz: captura limitada a 1 quadro a cada 3 vblank(s) (~33/s) para 30 fps de saída"},
      {144, 30, 26777, nullptr},
      {60, 59, 15666, nullptr},
      {1000, 999, 1000,
       "tela a 1000 Hz: captura limitada a 1 quadro a cada 1 vblank(s) (~1000/s) para 999 fps de saída"},
      {144, 144, -1, nullptr},
      {60, 60, -1, nullptr},
      {0, 60, -1, nullptr},
      {120, 0, -1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.refresh_hz) + " Hz, " + std::to_string(c.fps) + " fps");
    const auto p = plan(c.refresh_hz, c.fps);
    if (c.interval_us < 0) {
      EXPECT_FALSE(p.settings.min_update_interval);
      EXPECT_TRUE(p.records.empty());
      continue;
    }
    ASSERT_TRUE(p.settings.min_update_interval);
    EXPECT_EQ(p.settings.min_update_interval->count(), c.interval_us);
    ASSERT_EQ(p.records.size(), 1u);
    // Cases without a text still have to log exactly one record.
    if (c.record) {
      EXPECT_EQ(p.records[0], c.record);
    }
  }
}

TEST(CaptureSettings, SetsOnlyWhatIsSupportedAndNamesWhatIsNot) {
  const auto all = plan(144, 60);
  EXPECT_EQ(all.settings.cursor, true);
  EXPECT_EQ(all.settings.border, false);
  EXPECT_EQ(all.records.size(), 1u);  // the pacing record only

  // The support answers come in the order cursor, border, interval. Without interval support the
  // pacing record disappears and the one about the missing feature takes its place.
  const auto no_interval = plan(144, 60, {yes, yes, no});
  ASSERT_EQ(no_interval.records.size(), 1u);
  EXPECT_EQ(no_interval.records[0],
            "WGC sem suporte a: intervalo-mínimo — seguindo com os padrões do sistema");
  EXPECT_FALSE(no_interval.settings.min_update_interval);

  // 60 Hz for 60 fps needs no pacing, so the border is the sole reason for a record.
  const auto no_border = plan(60, 60, {yes, fails, yes});
  ASSERT_EQ(no_border.records.size(), 1u);
  EXPECT_EQ(no_border.records[0], "WGC sem suporte a: borda — seguindo com os padrões do sistema");
  EXPECT_FALSE(no_border.settings.border);
  EXPECT_EQ(no_border.settings.cursor, true);

  // Several missing features share one record, named in a fixed order.
  const auto none = plan(144, 60, {fails, no, fails});
  ASSERT_EQ(none.records.size(), 1u);
  EXPECT_EQ(none.records[0],
            "WGC sem suporte a: cursor borda intervalo-mínimo — seguindo com os padrões do sistema");
  EXPECT_FALSE(none.settings.cursor);
  EXPECT_FALSE(none.settings.border);
  EXPECT_FALSE(none.settings.min_update_interval);
}

// A frame of one colour per pixel from a function, with padding at the end of each row.
class FakeFrame : public os::x11::CaptureFrame {
 public:
  // The 12 extra bytes per row catch code that takes the row length to be width * 4. Without a
  // colour function the pixels stay mid grey.
  FakeFrame(std::uint32_t w, std::uint32_t h, std::uint32_t (*bgra)(std::uint32_t, std::uint32_t) = nullptr)
      : w_(w), h_(h), pitch_(std::size_t(w) * 4 + 12), pixels_(pitch_ * h, 0x80) {
    for (std::uint32_t y = 0; y < h && bgra; ++y)
      for (std::uint32_t x = 0; x < w; ++x) {
        const std::uint32_t p = bgra(x, y);
        std::uint8_t* d = pixels_.data() + y * pitch_ + x * 4;
        // The colour is written as 0xRRGGBB but stored blue first, with an opaque fourth byte.
        d[0] = p & 0xFF, d[1] = (p >> 8) & 0xFF, d[2] = (p >> 16) & 0xFF, d[3] = 0xFF;
      }
  }
  std::uint32_t width() const override { return w_; }
  std::uint32_t height() const override { return h_; }
  Result<os::x11::PixelView> read_pixels() override {
    // Counted before the failure check, so a test can tell a frame that was never read from one
    // whose read failed.
    ++reads;
    if (broken) return make_error("the frame cannot be read");
    // The view points into this frame, so it must not outlive it.
    return os::x11::PixelView{pixels_.data(), pitch_};
  }
  bool broken = false;
  int reads = 0;

 private:
  std::uint32_t w_, h_;
  std::size_t pitch_;
  std::vector<std::uint8_t> pixels_;
};

// Keeps its own references to the slot, counter and size that the handler writes. They are
// declared before the handler because members are built in that order and its parameters copy
// them. A box of 0 x 0 asks for no scaling.
struct Handler {
  explicit Handler(std::uint32_t box_w = 0, std::uint32_t box_h = 0)
      : slot(std::make_shared<LatestFrameSlot>()),
        counter(std::make_shared<std::atomic<std::uint32_t>>(0)),
        size(std::make_shared<CapturedSize>()),
        handler({slot, counter, box_w, box_h, size}) {}
  std::shared_ptr<LatestFrameSlot> slot;
  FrameCounter counter;
  std::shared_ptr<CapturedSize> size;
  ShareCaptureHandler handler;
};

TEST(CaptureHandler, OutputSizeFollowsTheEvenFrameAndTheWholeBox) {
  struct Case {
    std::uint32_t w, h, box_w, box_h;
    std::uint32_t out_w, out_h;  // 0 x 0: nothing reaches the slot and nothing is counted
  };
  // Sides are first rounded down to even, so 1921 x 1081 gives 1920 x 1080 and a side of 1 gives
  // 0, which drops the frame. A frame wider than the box takes the box's exact size, even if that
  // changes its shape; one that fits is not enlarged. A box with one side 0 counts as no box.
  const Case cases[] = {
      {1, 1, 0, 0, 0, 0},
      {1, 1080, 0, 0, 0, 0},
      {1921, 1081, 0, 0, 1920, 1080},
      {1920, 1080, 1280, 720, 1280, 720},
      {1920, 1080, 1280, 2000, 1280, 2000},  // wider than the box: the whole box, taller on purpose
      {1000, 500, 1280, 720, 1000, 500},
      {1920, 1080, 0, 720, 1920, 1080},
      {1920, 1080, 1280, 0, 1920, 1080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.box_w) + "x" +
                 std::to_string(c.box_h));
    Handler h(c.box_w, c.box_h);
    FakeFrame frame(c.w, c.h);
    ASSERT_TRUE(h.handler.on_frame_arrived(frame).ok());
    const auto out = h.slot->take();
    // Too small is not an error: the handler reports success but never reads the pixels.
    if (c.out_w == 0) {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(h.counter->load(), 0u);
      EXPECT_EQ(frame.reads, 0);
      continue;
    }
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->width(), c.out_w);
    EXPECT_EQ(out->height(), c.out_h);
    EXPECT_EQ(h.counter->load(), 1u);
    // The statistics name the even captured size, before any scaling.
    EXPECT_EQ(h.size->load_or(0, 0), std::make_pair(c.w & ~1u, c.h & ~1u));
  }
}

// BT.601 limited range, as the reference for the converter.
int luma(int r, int g, int b) { return ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16; }
// The weights add up to zero, so any grey gives exactly 128 in both chroma planes. White gives
// luma (56228 >> 8) + 16 = 235, the top of the limited range.
int cb(int r, int g, int b) { return ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128; }
int cr(int r, int g, int b) { return ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128; }

// 2 x 2 blocks of red, green, blue, white, grey and orange; an odd last column of magenta.
constexpr std::uint32_t kBlocks[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x808080, 0xFF8000};
// Valid for rows 0 and 1 only; a third row would index past the six colours.
std::uint32_t blocks(std::uint32_t x, std::uint32_t y) {
  if (x == 12) return 0xFF00FF;
  return kBlocks[(y / 2) * 6 + x / 2];
}

TEST(CaptureHandler, ConvertsToBt601WithinOneAndDropsTheOddColumn) {
  Handler h;
  // 13 columns become 12. If the magenta column leaked in, it would tint the chroma of the last
  // block.
  FakeFrame frame(13, 2, [](std::uint32_t x, std::uint32_t y) { return blocks(x, y); });
  ASSERT_TRUE(h.handler.on_frame_arrived(frame).ok());
  const auto out = h.slot->take();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->width(), 12u);
  ASSERT_EQ(out->height(), 2u);
  for (std::uint32_t block = 0; block < 6; ++block) {
    const int r = kBlocks[block] >> 16, g = (kBlocks[block] >> 8) & 0xFF, b = kBlocks[block] & 0xFF;
    SCOPED_TRACE("block " + std::to_string(block));
    for (std::uint32_t y = 0; y < 2; ++y)
      for (std::uint32_t x = block * 2; x < block * 2 + 2; ++x)
        EXPECT_LE(std::abs(out->y()[y * out->stride_y() + x] - luma(r, g, b)), 1);
    // I420 has one chroma sample per 2 x 2 pixels, so each block fills exactly one and its colour
    // is not mixed with a neighbour's. The tolerance of 1 leaves room for the converter's
    // rounding.
    EXPECT_LE(std::abs(out->u()[block] - cb(r, g, b)), 1);
    EXPECT_LE(std::abs(out->v()[block] - cr(r, g, b)), 1);
  }
}

TEST(CaptureHandler, AFailedReadIsCountedAndLeavesTheSlotAsItWas) {
  Handler h;
  FakeFrame good(64, 32);
  ASSERT_TRUE(h.handler.on_frame_arrived(good).ok());
  const auto before = h.slot->take();
  // Taking empties the slot, so the frame is put back to be there when the failure happens.
  h.slot->put(before);
  FakeFrame bad(128, 64);
  bad.broken = true;
  const auto result = h.handler.on_frame_arrived(bad);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "the frame cannot be read");
  // The counter goes up on arrival, whether or not the pixels could be read.
  EXPECT_EQ(h.counter->load(), 2u);
  // Compares pointers: the very same buffer, not an equal copy.
  EXPECT_EQ(h.slot->take(), before);
}

TEST(CaptureHandler, TheSlotKeepsOnlyTheNewestFrameAndFollowsSizeChanges) {
  Handler h;
  FakeFrame big(1920, 1080), small(1280, 720);
  ASSERT_TRUE(h.handler.on_frame_arrived(big).ok());
  ASSERT_TRUE(h.handler.on_frame_arrived(small).ok());
  const auto newest = h.slot->take();
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->width(), 1280u);
  EXPECT_EQ(newest.use_count(), 1);  // the earlier frame was released, and no one else holds this one
  // A frame is handed out once. With nothing new since, the slot is empty.
  EXPECT_EQ(h.slot->take(), nullptr);
  ASSERT_TRUE(h.handler.on_frame_arrived(small).ok());
  EXPECT_EQ(h.slot->take()->height(), 720u);
}

TEST(CaptureHandler, EachFrameGoesOutInABufferOfItsOwnThatLaterFramesLeaveAlone) {
  constexpr std::uint32_t red = 0xFF0000, blue = 0x0000FF;
  // Converted straight into the output, and through the scaler with each of its filters.
  for (const std::uint32_t box : {0u, 64u, 96u}) {
    SCOPED_TRACE("box " + std::to_string(box));
    Handler h(box, box / 2);
    FakeFrame first(128, 64, [](std::uint32_t, std::uint32_t) { return red; });
    FakeFrame second(128, 64, [](std::uint32_t, std::uint32_t) { return blue; });
    ASSERT_TRUE(h.handler.on_frame_arrived(first).ok());
    const auto held = h.slot->take();  // as the pump holds the frame it pushed last
    ASSERT_TRUE(h.handler.on_frame_arrived(second).ok());
    // Taken while the first frame is still held. If the handler reused that buffer, the red frame
    // would turn blue and fail below.
    const auto next = h.slot->take();
    ASSERT_NE(held, nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(held->width(), box ? box : 128u);
    for (const auto& [frame, colour] : {std::pair{held, red}, std::pair{next, blue}}) {
      const int r = colour >> 16, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
      // Both chroma planes have this size, with rows and columns halved.
      const std::size_t chroma = std::size_t(frame->stride_uv()) * frame->chroma_height();
      // Walks the plane as one run, which relies on rows that follow each other without padding.
      for (std::size_t i = 0; i < std::size_t(frame->width()) * frame->height(); ++i)
        ASSERT_LE(std::abs(frame->y()[i] - luma(r, g, b)), 1) << i;
      for (std::size_t i = 0; i < chroma; ++i) {
        ASSERT_LE(std::abs(frame->u()[i] - cb(r, g, b)), 1) << i;
        ASSERT_LE(std::abs(frame->v()[i] - cr(r, g, b)), 1) << i;
      }
    }
  }
}

TEST(CaptureHandler, BilinearDownToHalfTheFrameAndTheBoxFilterBelow) {
  EXPECT_EQ(downscale_filter(1920, 1080, 1280, 720), libyuv::kFilterBilinear);
  EXPECT_EQ(downscale_filter(2560, 1440, 1920, 1080), libyuv::kFilterBilinear);
  EXPECT_EQ(downscale_filter(1920, 1080, 1280, 2000), libyuv::kFilterBilinear);  // taller: still read whole
  // Exactly half already takes the box filter, which averages all the source pixels an output
  // pixel covers. Bilinear blends just two neighbours per axis and would skip pixels on a stronger
  // reduction.
  EXPECT_EQ(downscale_filter(1920, 1080, 960, 540), libyuv::kFilterBox);
  EXPECT_EQ(downscale_filter(3840, 2160, 1280, 720), libyuv::kFilterBox);
  // One side at half is enough: the width keeps two thirds, but 540 is half of 1080.
  EXPECT_EQ(downscale_filter(1920, 1080, 1280, 540), libyuv::kFilterBox);
}

}  // namespace
}  // namespace murvela::share
