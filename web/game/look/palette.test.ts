import { describe, expect, it } from "vitest";
import { Fur } from "../core/enums.ts";
import { catPalette, furColors, WHITE } from "./palette.ts";
import { luminance, mixColor, shadeColor } from "./pixel-canvas.ts";

describe("colour functions", () => {
  it.each([
    ["#000000", "#ffffff", 0.5, "#808080"],
    ["#102030", "#203040", 0, "#102030"],
    ["#102030", "#203040", 1, "#203040"],
    // t is clamped, so an overshoot cannot leave the two colours
    ["#102030", "#203040", 2, "#203040"],
    ["#102030", "#203040", -1, "#102030"],
  ])("mixColor(%s, %s, %s) = %s", (a, b, t, out) => {
    expect(mixColor(a, b, t)).toBe(out);
  });

  it.each([
    ["#808080", 0.5, "#c0c0c0"],
    ["#808080", -0.5, "#404040"],
    ["#e8913a", 0, "#e8913a"],
    ["#e8913a", 1, "#ffffff"],
    ["#e8913a", -3, "#000000"],
    // each channel moves by its own distance to the target
    ["#3a3742", 0.22, "#65636c"],
  ])("shadeColor(%s, %s) = %s", (colour, amount, out) => {
    expect(shadeColor(colour, amount)).toBe(out);
  });

  it("weighs the channels 0.299, 0.587 and 0.114", () => {
    expect(luminance("#ffffff")).toBeCloseTo(1);
    expect(luminance("#ff0000")).toBeCloseTo(0.299);
    expect(luminance("#00ff00")).toBeCloseTo(0.587);
  });
});

const look = (fur: Fur, pattern: "solid" | "tuxedo" | "siamese" | "tabby" = "solid") =>
  ({ fur, pattern, eyes: "green" }) as const;

describe("palette of a look", () => {
  it("counts black as the only dark named fur, which gets lighter accents and stripes", () => {
    expect(Fur.options.filter((fur) => luminance(furColors[fur]) < 0.3)).toEqual(["black"]);
    const black = catPalette(look("black", "tabby"));
    expect(black.dark).toBe(true);
    expect(black.accent).toBe(shadeColor("#3a3742", 0.22));
    expect(black.stripes).toBe(shadeColor("#3a3742", 0.3));
    expect(luminance(black.stripes)).toBeGreaterThan(luminance(black.fur));
    const white = catPalette(look("white", "tabby"));
    expect(white.accent).toBe(shadeColor("#f3efe6", -0.24));
    expect(luminance(white.stripes)).toBeLessThan(luminance(white.fur));
  });

  it("gives a tuxedo white belly, muzzle and paws; a siamese its points on the paws", () => {
    const tuxedo = catPalette(look("gray", "tuxedo"));
    expect([tuxedo.light, tuxedo.paws]).toEqual([WHITE, WHITE]);
    const siamese = catPalette(look("cream", "siamese"));
    expect(siamese.paws).toBe(siamese.points);
    expect(siamese.points).toBe(shadeColor("#edd3a2", -0.58));
    expect(catPalette(look("orange")).paws).toBe("#e8913a");
  });

  it("uses a free fur or eye colour over the named one, and judges darkness by it", () => {
    const palette = catPalette({ ...look("white"), furColor: "#000000", eyeColor: "#123456" });
    expect(palette.fur).toBe("#000000");
    expect(palette.eyes).toBe("#123456");
    expect(palette.dark).toBe(true);
    // the patch colour stays that of the named fur
    expect(palette.patch).toBe("#e8913a");
  });
});
