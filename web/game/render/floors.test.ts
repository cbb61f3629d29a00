import { describe, expect, it } from "vitest";
import { cabinLayouts } from "../core/catalogues.ts";
import { shadeColor } from "../look/pixel-canvas.ts";
import { roomFloor, roomPalettes, wallSlots } from "./floors.ts";
import { houseExterior } from "./house.ts";
import { floorGeometry, roomGeometry } from "./iso.ts";
import { fnv1a, textureHash } from "./seeded.ts";

describe("wall slots", () => {
  it.each([
    ["cozy", [3.25], [5]],
    ["long", [1.25], [5, 11]],
    ["big", [5.25, 10.4], [5, 11]],
    ["hall", [7.25, 12.4], [5, 11]],
  ] as const)("of %s: left %j, right %j", (layout, left, right) => {
    const { cols, rows, door } = cabinLayouts[layout];
    expect(wallSlots(cols, rows, door)).toEqual({ left, right });
  });

  it("keeps a left slot only where it fits, and puts none in a doorless room", () => {
    expect(wallSlots(10, 4, 2).left).toEqual([]);
    expect(wallSlots(10, 10, -10).left).toEqual([]);
    expect(wallSlots(16, 8, 4).left).toEqual([1.25]);
  });
});

describe("texture hash and seeds", () => {
  it("gives fixed values in [0, 1) from 32-bit integer arithmetic", () => {
    expect(textureHash(0, 0)).toBe(textureHash(0, 0));
    const values = [...Array(200).keys()].map((i) => textureHash(i, 7 - i));
    expect(values.every((v) => v >= 0 && v < 1)).toBe(true);
    expect(new Set(values).size).toBe(200);
    expect(textureHash(3, 5)).not.toBe(textureHash(5, 3));
  });

  it("hashes texts with FNV-1a over UTF-16 code units", () => {
    expect(fnv1a("")).toBe(2166136261);
    expect(fnv1a("a")).toBe(0xe40c292c);
    expect(fnv1a("foobar")).toBe(0xbf9cf968);
    expect(fnv1a("ã")).toBe(fnv1a("\u00e3"));
  });
});

describe("room floors", () => {
  const cozy = roomGeometry("cozy");
  const leftWallColours = (image: ReturnType<typeof roomFloor>) => {
    const seen = new Set<string>();
    for (let k = 0; k < cozy.rows * 16; k++) {
      const foot = cozy.originY + Math.floor(k / 2);
      for (let y = foot - 46; y <= foot; y++) seen.add(image.colourAt(cozy.originX - 1 - k, y) ?? "");
    }
    return seen;
  };

  it("opens the door in the left wall, and none in a doorless room", () => {
    expect(leftWallColours(roomFloor(cozy, false, "cabin")).has(roomPalettes.cabin.door)).toBe(true);
    expect(leftWallColours(roomFloor(cozy, false, "cabin", true)).has(roomPalettes.cabin.door)).toBe(false);
  });

  it("covers the plaza with snow in the season, and never the night room", () => {
    const plaza = roomGeometry("big");
    const colours = (image: ReturnType<typeof roomFloor>) => {
      const seen = new Set<string>();
      for (let y = 0; y < image.height; y++)
        for (let x = 0; x < image.width; x++) seen.add(image.colourAt(x, y) ?? "");
      return seen;
    };
    const snowy = colours(roomFloor(plaza, true, "plaza"));
    expect(snowy.has("#ffffff")).toBe(true);
    expect(snowy.has("#e3e7ee")).toBe(true); // the kerb
    expect(colours(roomFloor(plaza, false, "plaza")).has("#ffffff")).toBe(false);
    expect(roomFloor(cozy, true, "night")).toBe(roomFloor(cozy, false, "night"));
  });

  it("runs a cabin's ridge along x when cols ≥ rows, else along y", () => {
    const ridgeColour = shadeColor("#b84a3e", 0.28);
    const ridgeAt = (cols: number, rows: number, x: number, y: number) => {
      const room = floorGeometry("long", cols, rows, 2);
      const rise = Math.round(Math.min(cols, rows) * 4.4) + 8;
      const point = room.project(x, y, 43 + rise);
      return houseExterior(room, false, "cabin").colourAt(Math.round(point.x), Math.round(point.y));
    };
    expect(ridgeAt(16, 8, 8, 4)).toBe(ridgeColour);
    expect(ridgeAt(8, 16, 4, 8)).toBe(ridgeColour);
    expect(ridgeAt(16, 8, 4, 8)).not.toBe(ridgeColour);
  });
});
