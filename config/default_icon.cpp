/*
 * Paints the window's default icon as a constant. A 32 by 32 grid is sampled at sixteen points per
 * pixel; shape tests class each sample as outside, disc or face, and the results are averaged into
 * RGBA bytes. The accessor hands out the finished constant, so nothing is drawn when it is called.
 */
#include "default_icon.h"

namespace murvela::config {
namespace {

// Drawn at compile time with 4 × 4 samples per pixel, so a mistake in the drawing is a build error, not a run
// one.

struct Point {
  double x, y;
};

// Projects p onto the line through a and b and clamps t to 0..1, so points beyond an end measure
// to that end. The two ends must differ, or the division is by zero.
constexpr double squared_distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return ex * ex + ey * ey;
}

// The three signs agree when p is inside, whichever way round the corners are given; a point on an
// edge gives a zero and counts as inside.
constexpr bool inside_triangle(Point p, Point a, Point b, Point c) {
  const auto side = [](Point p1, Point p2, Point p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
  };
  const double d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

constexpr bool inside_ellipse(Point p, Point centre, double rx, double ry) {
  const double dx = (p.x - centre.x) / rx, dy = (p.y - centre.y) / ry;
  return dx * dx + dy * dy <= 1;
}

enum class Paint { none, disc, face };

// The order of the tests matters: the eyes lie within the head ellipse, so they must be decided
// before it.
constexpr Paint paint_at(Point p) {
  if (!inside_ellipse(p, {16, 16}, 15.5, 15.5)) return Paint::none;
  // Eyes are holes in the face that show the disc.
  if (inside_ellipse(p, {12.6, 17.6}, 1.5, 2.0) || inside_ellipse(p, {19.4, 17.6}, 1.5, 2.0))
    return Paint::disc;
  const bool head = inside_ellipse(p, {16, 18.5}, 8.0, 6.8);
  const bool ears = inside_triangle(p, {8.6, 15.0}, {9.6, 6.6}, {14.2, 12.4}) ||
                    inside_triangle(p, {23.4, 15.0}, {22.4, 6.6}, {17.8, 12.4});
  // Squared like the distances it is compared with, which avoids a square root.
  constexpr double kWhisker = 0.42 * 0.42;
  const bool whiskers = squared_distance_to_segment(p, {2.6, 18.6}, {8.6, 19.6}) <= kWhisker ||
                        squared_distance_to_segment(p, {2.8, 22.8}, {8.8, 21.4}) <= kWhisker ||
                        squared_distance_to_segment(p, {29.4, 18.6}, {23.4, 19.6}) <= kWhisker ||
                        squared_distance_to_segment(p, {29.2, 22.8}, {23.2, 21.4}) <= kWhisker;
  return head || ears || whiskers ? Paint::face : Paint::disc;
}

constexpr WindowIcon draw_icon() {
  constexpr int kSamples = 4;
  constexpr double kDisc[3] = {242, 140, 24}, kFace[3] = {11, 11, 12};
  WindowIcon icon;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      double covered = 0, rgb[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          const Point p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
          const Paint paint = paint_at(p);
          if (paint == Paint::none) continue;
          const double* colour = paint == Paint::face ? kFace : kDisc;
          covered += 1;
          for (int c = 0; c < 3; ++c) rgb[c] += colour[c];
        }
      std::uint8_t* pixel = &icon.rgba[static_cast<std::size_t>(y * 32 + x) * 4];
      // Colour is averaged over covered samples alone, so edges do not darken; alpha carries the
      // coverage. With 8 of 16 samples on the disc, the pixel keeps 242, 140, 24 and gets alpha
      // 128.
      if (covered > 0)
        for (int c = 0; c < 3; ++c) pixel[c] = static_cast<std::uint8_t>(rgb[c] / covered + 0.5);
      pixel[3] = static_cast<std::uint8_t>(covered * 255 / (kSamples * kSamples) + 0.5);
    }
  return icon;
}

constexpr WindowIcon kIcon = draw_icon();
static_assert(kIcon.rgba.size() == 4096);
static_assert(kIcon.rgba[3] == 0 && kIcon.rgba[4095] == 0, "the corners are transparent");
static_assert(kIcon.rgba[(16 * 32 + 3) * 4 + 3] == 255, "the disc is opaque inside its edge");

}  // namespace

const WindowIcon& default_window_icon() { return kIcon; }

}  // namespace murvela::config
