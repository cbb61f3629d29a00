import { describe, expect, it } from "vitest";
import { oklchToHex, serverHueColor } from "./server-hue.ts";

describe("server colour without oklch", () => {
  it.each([
    // reference values of the oklch to sRGB conversion
    [1, 0, 0, "#ffffff"],
    [0, 0, 0, "#000000"],
    [0.627955, 0.257683, 29.2339, "#ff0000"],
    [0.519752, 0.176858, 142.495, "#008000"],
  ])("oklch(%d %d %d) is %s", (l, c, h, hex) => {
    expect(oklchToHex(l, c, h)).toBe(hex);
  });

  it("paints hue 24 as a dark red and moves with the hue", () => {
    const red = serverHueColor();
    expect(red).toBe(serverHueColor(24));
    expect(parseInt(red.slice(1, 3), 16)).toBeGreaterThan(parseInt(red.slice(5, 7), 16));
    expect(serverHueColor(260)).not.toBe(red);
  });
});
