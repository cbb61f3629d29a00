import { describe, expect, it } from "vitest";
import type { RoomItem } from "../core/records.ts";
import { buildBackdrop, planBackdrop } from "./backdrop.ts";
import { roomGeometry } from "./iso.ts";
import { roomThumbnail, THUMBNAILS_MAX, thumbnailCount } from "./thumbnail.ts";

const room = roomGeometry("cozy");

describe("backdrop", () => {
  const build = (seed: string, theme: "forest" | "beach" = "forest", land = 0) =>
    buildBackdrop({ width: 420, height: 300, room, at: { x: 50, y: 20 }, seed, festive: false, theme, land });
  const pixels = (image: ReturnType<typeof build>["image"]) =>
    [...Array(image.height).keys()].map((y) =>
      [...Array(image.width).keys()].map((x) => image.colourAt(x, y)).join(),
    );

  it("comes out the same for the same seed, size and theme, on every client", () => {
    const a = build("ana");
    const b = build("ana");
    expect(pixels(a.image)).toEqual(pixels(b.image));
    expect(a.items).toEqual(b.items);
    expect(pixels(build("bia").image)).not.toEqual(pixels(a.image));
  });

  it("keeps swaying scenery in a list sorted by y, and the room's area free", () => {
    const { items } = build("ana", "beach");
    expect(items.length).toBeGreaterThan(0);
    expect(items.every((item) => ["palm", "bush"].includes(item.kind))).toBe(true);
    expect(items.map((item) => item.y)).toEqual(items.map((item) => item.y).sort((a, b) => a - b));
    const centre = { x: 50 + room.width / 2, y: 20 + room.height / 2 + 8 };
    for (const item of items) {
      expect(
        Math.abs(item.x - centre.x) / (20 * 8 + 36) + Math.abs(item.y - centre.y) / (20 * 4 + 60),
      ).toBeGreaterThan(1);
    }
  });

  it("is built again only when its look or its rounded size changes", () => {
    const plan = (width: number, height: number, land = 12, seed = "ana", festive = false) =>
      planBackdrop(width, height, room, land, seed, festive, "cabin");
    // 1001 × 601 rounds up to 1200 × 800, plus 200
    const base = plan(1001, 601);
    expect(plan(1199, 799).key).toBe(base.key);
    expect(plan(1201, 601).key).not.toBe(base.key);
    expect(plan(1001, 801).key).not.toBe(base.key);
    expect(plan(1001, 601, 13).key).not.toBe(base.key);
    expect(plan(1001, 601, 12, "bia").key).not.toBe(base.key);
    expect(plan(1001, 601, 12, "ana", true).key).not.toBe(base.key);
    expect(planBackdrop(1001, 601, room, 12, "ana", false, "beach").key).not.toBe(base.key);
    expect(planBackdrop(1001, 601, roomGeometry("big"), 12, "ana", false, "cabin").key).not.toBe(base.key);
    // land 12: 2 × 16 × 12 + 1400 wide, originY + 16 × 12 + 1000 high, the room at 16 × 12 − originX + 700
    expect(base).toMatchObject({ width: 1784, height: 1260, at: { x: 192 - 168 + 700, y: 500 } });
    expect(plan(1000, 700, 0)).toMatchObject({
      width: 1000 + 336,
      height: 700 + 240,
      at: { x: 500, y: 350 },
    });
  });
});

describe("room thumbnails", () => {
  it("keeps a thumbnail per room and starts again past 200", () => {
    const items = (n: number): RoomItem[] => [{ id: `p${n}`, kind: "plant", x: n % 10, y: 0, rot: 0 }];
    const first = roomThumbnail("cozy", items(0), false, "cabin", 0);
    expect(roomThumbnail("cozy", items(0), false, "cabin", 0)).toBe(first);
    for (let n = 1; n < THUMBNAILS_MAX; n++) roomThumbnail("cozy", items(n), n % 2 === 0, "cabin", 0);
    expect(thumbnailCount()).toBe(THUMBNAILS_MAX);
    roomThumbnail("cozy", items(0), true, "beach", 0);
    expect(thumbnailCount()).toBe(1);
    expect(roomThumbnail("cozy", items(0), false, "cabin", 0)).not.toBe(first);
    // two hundred room-sized images take a while on a loaded machine
  }, 30_000);
});
