import { describe, expect, it } from "vitest";
import { drawGlows, glowStops, type Glow } from "./backdrop-paint.ts";

const orange =
  "radial-gradient(circle, rgba(242, 140, 24, 0.38), rgba(242, 140, 24, 0.16) 38%, rgba(0, 0, 0, 0) 68%)";

/** The straight RGBA of pixel (x, 0) of a 1-pixel-high strip. */
function strip(width: number, glows: Glow[]): number[][] {
  const pixels = new Uint8ClampedArray(width * 4);
  drawGlows(pixels, width, 1, glows);
  return Array.from({ length: width }, (_, x) => Array.from(pixels.subarray(x * 4, x * 4 + 4)));
}

describe("backdrop glows", () => {
  it("reads the stops of a computed gradient", () => {
    expect(glowStops(orange)).toEqual([
      { at: 0, rgba: [242, 140, 24, 0.38] },
      { at: 0.38, rgba: [242, 140, 24, 0.16] },
      { at: 0.68, rgba: [0, 0, 0, 0] },
    ]);
    expect(glowStops("radial-gradient(circle, rgb(1, 2, 3), rgba(4, 5, 6, 0.5))")).toEqual([
      { at: 0, rgba: [1, 2, 3, 1] },
      { at: 1, rgba: [4, 5, 6, 0.5] },
    ]);
  });

  it("draws a gradient in premultiplied colour: no dark rim toward transparent, nothing past the last stop", () => {
    // centre at the left edge, radius 100 pixels, sampled at x + 0.5
    const glow: Glow = { x: 0.5, y: 0.5, radius: 100, opacity: 1, stops: glowStops(orange) };
    const pixels = strip(80, [glow]);
    expect.soft(pixels[0]).toEqual([242, 140, 24, 97]);
    expect.soft(pixels[38]).toEqual([242, 140, 24, 41]);
    // halfway from 38 % to 68 %: half the alpha, the colour unchanged
    expect.soft(pixels[53]).toEqual([242, 140, 24, 20]);
    expect.soft(pixels[70]).toEqual([0, 0, 0, 0]);
  });

  it("blends a later glow over an earlier one, each at its opacity", () => {
    const solid = (rgb: [number, number, number], opacity: number): Glow => ({
      x: 0.5,
      y: 0.5,
      radius: 10,
      opacity,
      stops: [
        { at: 0, rgba: [...rgb, 1] },
        { at: 1, rgba: [...rgb, 1] },
      ],
    });
    const [under, over] = [solid([255, 0, 0], 1), solid([0, 0, 255], 0.5)];
    expect(strip(1, [under, over])[0]).toEqual([128, 0, 128, 255]);
    expect(strip(1, [over])[0]).toEqual([0, 0, 255, 128]);
    expect(strip(1, [solid([0, 0, 255], 0.18)])[0]).toEqual([0, 0, 255, 46]);
  });
});
