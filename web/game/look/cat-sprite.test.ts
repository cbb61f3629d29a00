import { describe, expect, it } from "vitest";
import { OutfitId } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";
import {
  cachedLooks,
  catFrame,
  catPortrait,
  catSheetCell,
  catSprite,
  catSpriteSteps,
  FREE_COLOUR_LOOKS,
  lookKey,
} from "./cat-cache.ts";
import { CAT_FOOT, CAT_FOOT_MIRRORED, CAT_HEIGHT, CAT_WIDTH, drawCat, type CatPose } from "./cat-sprite.ts";
import { collarColors, WHITE } from "./palette.ts";
import { PixelCanvas } from "./pixel-canvas.ts";

const base: CatLook = {
  fur: "orange",
  pattern: "solid",
  eyes: "green",
  hat: "crown",
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "red",
};

const sameImage = (a: PixelCanvas, b: PixelCanvas) => {
  for (let y = 0; y < a.height; y++)
    for (let x = 0; x < a.width; x++) if (a.colourAt(x, y) !== b.colourAt(x, y)) return false;
  return true;
};

const draw = (look: Partial<CatLook>, back = false, pose: CatPose = "stand", frame = 0) =>
  drawCat({ ...base, ...look }, { pose, back, blink: false, frame, weaponDrawn: false });

describe("cat sprite layers", () => {
  // The tail is absent exactly when changing the tail's kind changes nothing.
  const hasTail = (outfit: OutfitId, back: boolean) =>
    !sameImage(draw({ outfit, tail: "plain" }, back), draw({ outfit, tail: "fluffy" }, back));

  it.each([
    // outfit, collar and hat, tail in front, tail from behind
    ["none", true, true, true],
    ["bat", true, false, false],
    ["shadow", false, false, false],
    ["monarch", false, false, false],
    ["umbra", false, true, false],
    ["gerald", false, true, true],
    ["fireTunic", false, true, true],
    ["forestTunic", false, true, true],
    ["waterTunic", false, true, true],
  ] as const)("%s: collar and hat %s, tail in front %s, from behind %s", (outfit, dressed, front, behind) => {
    const sprite = draw({ outfit });
    // the collar shows beside the chin at (9, 20); the crown's middle point at (12, 4)
    expect(sprite.colourAt(9, 20) === collarColors.red).toBe(dressed);
    expect(sprite.colourAt(12, 4) === "#f2cf4a").toBe(dressed);
    expect(hasTail(outfit, false)).toBe(front);
    expect(hasTail(outfit, true)).toBe(behind);
  });

  it("gives a tuxedo cat white paws, belly, muzzle and tail tip", () => {
    const sprite = draw({ fur: "black", pattern: "tuxedo" });
    expect(sprite.colourAt(9, 30)).toBe(WHITE); // paw
    expect(sprite.colourAt(12, 25)).toBe(WHITE); // belly
    expect(sprite.colourAt(11, 17)).toBe(WHITE); // muzzle
    expect(sprite.colourAt(3, 18)).toBe(WHITE); // tail tip
  });

  it("uses the free fur colour #000000 and keys the look apart from the same look without it", () => {
    const look = { ...base, furColor: "#000000" };
    expect(
      drawCat(look, { pose: "stand", back: false, blink: false, frame: 0, weaponDrawn: false }).colourAt(
        12,
        10,
      ),
    ).toBe("#000000");
    expect(lookKey(look)).not.toBe(lookKey(base));
    expect(lookKey(base)).toBe("orange||solid|green||round|pointy|plain|red|crown|none|");
  });

  it("keeps one sprite for every frame of an outfit that does not move, and four for one that does", () => {
    const plain = new Set(
      [0, 1, 2, 3, 7].map((frame) => catSprite(base, "stand", false, false, false, frame)),
    );
    expect(plain.size).toBe(1);
    const bat = { ...base, outfit: "bat" as const };
    const frames = [0, 1, 2, 3].map((frame) => catSprite(bat, "stand", true, false, false, frame));
    expect(new Set(frames).size).toBe(4);
    expect(catSprite(bat, "stand", true, false, false, 5)).toBe(frames[1]);
  });

  it("steps a still cat every 260 ms and a moving one every 110 ms", () => {
    expect([0, 259, 260, 520, 1039, 1040].map((t) => catFrame(t, false))).toEqual([0, 0, 1, 2, 3, 0]);
    expect([0, 109, 110, 330, 440].map((t) => catFrame(t, true))).toEqual([0, 0, 1, 3, 0]);
  });

  it("stands a mirrored cat on (11, 31), where its body is, so that turning round does not move it", () => {
    expect(CAT_FOOT).toEqual({ x: 12, y: 31 });
    const sprite = catSprite(base, "stand");
    const mirror = catSprite(base, "stand", false, true);
    // opaque columns of the row under the belly, placed as the world places them with the foot on column 100
    const columns = (image: PixelCanvas, footX: number) =>
      [...Array(image.width).keys()].filter((x) => image.alphaAt(x, 27) > 0).map((x) => 100 - footX + x);
    expect(columns(mirror, CAT_FOOT_MIRRORED.x)).toEqual(columns(sprite, CAT_FOOT.x));
    expect(columns(mirror, CAT_FOOT.x)).not.toEqual(columns(sprite, CAT_FOOT.x));
  });
});

describe("sprite caches", () => {
  it("keeps looks with a free colour in a bounded cache, the least recently used going first", () => {
    const free = (n: number): CatLook => ({ ...base, furColor: `#${n.toString(16).padStart(6, "0")}` });
    const first = catSprite(free(0), "stand");
    const firstPortrait = catPortrait(free(0));
    for (let n = 1; n < FREE_COLOUR_LOOKS; n++) catSprite(free(n), "sit");
    // touching the first look makes the second the oldest
    expect(catSprite(free(0), "stand")).toBe(first);
    catSprite(free(FREE_COLOUR_LOOKS), "stand");
    expect(cachedLooks().freeColour).toBe(FREE_COLOUR_LOOKS);
    expect(catSprite(free(0), "stand")).toBe(first);
    expect(catPortrait(free(0))).toBe(firstPortrait);
    const second = catSprite(free(1), "sit");
    catSprite(free(1), "sit");
    expect(catSprite(free(1), "sit")).toBe(second);
    for (let n = 100; n < 100 + 2 * FREE_COLOUR_LOOKS; n++) catSprite(free(n), "stand");
    expect(cachedLooks().freeColour).toBe(FREE_COLOUR_LOOKS);
    expect(catSprite(free(0), "stand")).not.toBe(first);
  });

  it("keeps every look of named colours for the page's life", () => {
    const named = catSprite({ ...base, hat: "bow" }, "walk-a");
    for (let n = 0; n < 3 * FREE_COLOUR_LOOKS; n++)
      catSprite({ ...base, eyeColor: `#0000${(n % 256).toString(16).padStart(2, "0")}` }, "stand");
    expect(catSprite({ ...base, hat: "bow" }, "walk-a")).toBe(named);
  });

  it("cuts the portrait from the standing front sprite", () => {
    const look = { ...base, pattern: "patches" as const, hat: "santa" as const };
    const portrait = catPortrait(look);
    const sprite = catSprite(look, "stand");
    expect([portrait.width, portrait.height]).toEqual([20, 21]);
    const pixels = (image: PixelCanvas, left: number) =>
      [...Array(21).keys()].map((y) => [...Array(20).keys()].map((x) => image.colourAt(x + left, y)));
    expect(pixels(portrait, 0)).toEqual(pixels(sprite, 2));
  });

  it("lays every view of an animated sword bearer on one sheet, each cell the sprite of that view", () => {
    const look = { ...base, outfit: "shadow" as const };
    const cells = new Set<string>();
    let sheet: PixelCanvas | null = null;
    for (const weapon of [false, true])
      for (let frame = 0; frame < 4; frame++)
        for (const [back, flip] of [
          [false, false],
          [false, true],
          [true, false],
          [true, true],
        ])
          for (const [pose, blink] of [
            ["stand", false],
            ["stand", true],
            ["sit", true],
            ["walk-a", false],
            ["walk-b", false],
          ] as const) {
            const cell = catSheetCell(look, pose, back, flip, blink, frame + 4, weapon)!;
            sheet ??= cell.image;
            expect(cell.image).toBe(sheet);
            cells.add(`${cell.x},${cell.y}`);
            const sprite = catSprite(look, pose, back, flip, blink, frame, weapon);
            expect(sameImage(sheet.crop(cell.x, cell.y, CAT_WIDTH, CAT_HEIGHT), sprite)).toBe(true);
          }
    expect(cells.size).toBe(2 * 4 * 4 * 5);
    // a blinking walk is never shown, and is not on the sheet
    expect(catSheetCell(look, "walk-a", false, false, true)).toBeNull();
    // an outfit without a sword or frames has one set of views
    expect(catSheetCell({ ...base, outfit: "none" }, "sit", true, true, false, 3, true)).toEqual(
      catSheetCell({ ...base, outfit: "none" }, "sit", true, true, false, 0, false),
    );
  });

  it("fills a look's sheet and portrait in steps, then hands them to their canvases", () => {
    const look = { ...base, hat: "beanie" as const };
    for (const step of catSpriteSteps(look)) step();
    const { image } = catSheetCell(look, "stand")!;
    const made = PixelCanvas.made;
    void image.canvas;
    void catPortrait(look).canvas;
    for (const [pose, blink] of [
      ["stand", true],
      ["walk-b", false],
    ] as const)
      catSheetCell(look, pose, true, true, blink);
    void image.canvas;
    expect(PixelCanvas.made).toBe(made);
  });
});
