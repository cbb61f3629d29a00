#include "lib/logo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace murvela::lib {
namespace {

// Coverage of a shape from its signed distance, for smooth edges.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float rounded_square(float x, float y, float half, float radius) {
  const float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Distance to a line segment from (ax, ay) to (bx, by) with round ends of the radius.
float capsule(float x, float y, float ax, float ay, float bx, float by, float radius) {
  const float dx = bx - ax, dy = by - ay;
  const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
  return std::hypot(x - ax - t * dx, y - ay - t * dy) - radius;
}

// Roughly the signed distance to a triangle (the largest of its edge distances), negative inside.
float triangle(float x, float y, const float (&v)[6]) {
  float distance = -1e9f;
  for (int i = 0; i < 3; ++i) {
    const float ax = v[2 * i], ay = v[2 * i + 1], bx = v[(2 * i + 2) % 6], by = v[(2 * i + 3) % 6];
    const float ex = bx - ax, ey = by - ay, length = std::hypot(ex, ey);
    distance = std::max(distance, ((x - ax) * ey - (y - ay) * ex) / length);
  }
  return distance;
}

std::vector<std::uint8_t> draw_logo() {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kLogoSize) * kLogoSize * 4);
  const float centre = kLogoSize / 2.0f;
  // A violet tile with a speech bubble holding a voice meter: the program is chat and voice.
  for (int row = 0; row < kLogoSize; ++row) {
    for (int col = 0; col < kLogoSize; ++col) {
      const float x = col + 0.5f - centre, y = row + 0.5f - centre;
      const float tile = coverage(rounded_square(x, y, 240, 96));
      const float t = (row + col) / (2.0f * kLogoSize);
      float r = 124 + (88 - 124) * t, g = 92 + (60 - 92) * t, b = 255 + (214 - 255) * t;

      const float tail[] = {-140, 10, -20, 130, -150, 170};
      const float bubble_distance = std::min(std::hypot(x, y + 12) - 150, triangle(x, y, tail));
      const float bubble = coverage(bubble_distance);
      float bars = 0;
      const float heights[] = {44, 86, 60};
      for (int i = 0; i < 3; ++i) {
        bars = std::max(bars, coverage(capsule(x, y, -64.0f + 64.0f * i, -12 - heights[i], -64.0f + 64.0f * i,
                                               -12 + heights[i], 18)));
      }
      const float white = bubble * (1 - bars);
      r = r * (1 - white) + 255 * white;
      g = g * (1 - white) + 255 * white;
      b = b * (1 - white) + 255 * white;

      std::uint8_t* pixel = &pixels[(static_cast<std::size_t>(row) * kLogoSize + col) * 4];
      pixel[0] = static_cast<std::uint8_t>(std::lround(r));
      pixel[1] = static_cast<std::uint8_t>(std::lround(g));
      pixel[2] = static_cast<std::uint8_t>(std::lround(b));
      pixel[3] = static_cast<std::uint8_t>(std::lround(255 * tile));
    }
  }
  return pixels;
}

}  // namespace

std::span<const std::uint8_t> logo_rgba() {
  static const std::vector<std::uint8_t> pixels = draw_logo();
  return pixels;
}

}  // namespace murvela::lib
