import { describe, expect, it } from "vitest";
import { LayoutId } from "../core/enums.ts";
import { fillTile, outlineTile, roomGeometry } from "./iso.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";

describe("room geometry", () => {
  it.each(LayoutId.options)("finds every tile of %s again from its centre", (layout) => {
    const room = roomGeometry(layout);
    const misses: string[] = [];
    for (let i = 0; i < room.cols; i++) {
      for (let j = 0; j < room.rows; j++) {
        const centre = room.tileCenter(i, j);
        const tile = room.tileAt(centre.x, centre.y);
        if (tile.x !== i || tile.y !== j) misses.push(`${i},${j}`);
      }
    }
    expect(misses).toEqual([]);
  });

  it("gives negative tiles above the top corner of tile (0, 0) and off its back edges", () => {
    const room = roomGeometry("cozy");
    const corner = room.project(0, 0);
    expect(room.tileAt(corner.x, corner.y - 1)).toEqual({ x: -1, y: -1 });
    expect(room.tileAt(corner.x - 20, corner.y)).toEqual({ x: -1, y: 0 });
    expect(room.tileAt(corner.x + 20, corner.y)).toEqual({ x: 0, y: -1 });
  });

  it("sizes the image and the fit from the layout", () => {
    const room = roomGeometry("long");
    expect({ ...room, project: 0, tileCenter: 0, tileAt: 0 }).toMatchObject({
      cols: 16,
      rows: 8,
      door: 4,
      originX: 136,
      originY: 68,
      width: 400,
      height: 272,
      fitWidth: 388,
      fitHeight: 248,
    });
    expect(room.project(2, 1, 5)).toEqual({ x: 152, y: 87 });
    expect(roomGeometry("long")).toBe(room);
  });

  it("fills a tile's diamond of 16 rows and outlines it with two pixels at each end", () => {
    const canvas = new PixelCanvas(40, 20);
    fillTile(canvas, 20, 2, "#ff0000");
    const row = (y: number) => [...Array(40).keys()].filter((x) => canvas.colourAt(x, y));
    expect(row(2)).toEqual([18, 19, 20, 21]);
    expect(row(9)).toHaveLength(32);
    expect(row(10)).toHaveLength(32);
    expect(row(17)).toEqual([18, 19, 20, 21]);
    expect(row(18)).toEqual([]);
    const outline = new PixelCanvas(40, 20);
    outlineTile(outline, 20, 2, "#00ff00");
    expect([...Array(40).keys()].filter((x) => outline.colourAt(x, 6))).toEqual([10, 11, 28, 29]);
  });
});
