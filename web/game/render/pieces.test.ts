import { describe, expect, it } from "vitest";
import { craftRecipes } from "../core/catalogues.ts";
import type { RoomItem } from "../core/records.ts";
import { furnitureSprite, headRoom } from "./furniture-sprite.ts";
import { roomGeometry } from "./iso.ts";
import { pieceAt, pieceFrame, pieceJoins } from "./pieces.ts";

const piece = (kind: RoomItem["kind"], x = 0, y = 0, more: Partial<RoomItem> = {}): RoomItem => ({
  id: `${kind}-${x}-${y}`,
  kind,
  x,
  y,
  rot: 0,
  ...more,
});

describe("frame of a piece", () => {
  const minute = 60_000;
  const potJob = (start: number) => ({ craft: "daisy" as const, start, boost: 0 });
  const daisy = craftRecipes.daisy.minutes * minute;

  it.each([
    ["a lamp switched on", piece("lamp"), 5000, {}, 1],
    ["a lamp switched off", piece("lamp"), 5000, { lit: false }, 0],
    ["a fireplace on", piece("fireplace"), 99, {}, 1],
    ["a brazier on at 0 ms", piece("brazier"), 0, {}, 1],
    ["a brazier on at 150 ms", piece("brazier"), 150, {}, 2],
    ["a brazier on at 300 ms", piece("brazier"), 300, {}, 3],
    ["a brazier on at 450 ms", piece("brazier"), 450, {}, 1],
    ["a brazier off", piece("brazier"), 150, { lit: false }, 0],
    ["a candelabra on at 420 ms", piece("candelabra"), 420, {}, 3],
    ["a palm at 1000 ms", piece("palm"), 1000, {}, 2],
    ["a keeper at 8 × 380 ms", piece("npcbuilder"), 8 * 380, {}, 8],
    ["a pot without a job", piece("pot"), 1000, {}, 0],
    ["a pot at a quarter", piece("pot", 0, 0, { job: potJob(0) }), daisy / 4, {}, 1],
    ["a pot at half", piece("pot", 0, 0, { job: potJob(0) }), daisy / 2, {}, 2],
    ["a pot just before done", piece("pot", 0, 0, { job: potJob(0) }), daisy - 1, {}, 2],
    ["a pot ready", piece("pot", 0, 0, { job: potJob(0) }), daisy, {}, 3],
    ["a garden ready long ago", piece("garden", 0, 0, { job: potJob(0) }), 10 * daisy, {}, 3],
    ["a stove cooking", piece("stove", 0, 0, { job: { craft: "toast", start: 0, boost: 0 } }), minute, {}, 1],
    [
      "a stove ready",
      piece("stove", 0, 0, { job: { craft: "toast", start: 0, boost: 0 } }),
      5 * minute,
      {},
      2,
    ],
    ["a stone gate the story opened", piece("stonegate"), 0, { stage: 1 }, 1],
    ["a lamp whose stage the story forces", piece("lamp"), 0, { stage: 0, lit: true }, 0],
  ] as const)("%s", (_name, item, now, state, frame) => {
    expect(pieceFrame(item, now, state)).toBe(frame);
  });

  it("never shows the cold frame of a brazier or candelabra that is on", () => {
    for (let now = 0; now < 5000; now += 37) {
      expect(pieceFrame(piece("brazier"), now)).toBeGreaterThan(0);
      expect(pieceFrame(piece("candelabra"), now)).toBeGreaterThan(0);
    }
  });
});

describe("joins", () => {
  it("joins a piece to the same kind on each side and never to another kind", () => {
    const items = [
      piece("rug", 2, 2),
      piece("rug", 3, 2),
      piece("rug", 2, 1),
      piece("deck", 1, 2),
      piece("rug", 2, 3),
    ];
    const joins = pieceJoins(items);
    expect(joins.get("rug-2-2")).toBe(2 | 4 | 8);
    expect(joins.get("rug-3-2")).toBe(1);
    expect(joins.get("deck-1-2")).toBe(0);
    expect(pieceJoins([piece("sofa", 0, 0), piece("sofa", 1, 0)]).size).toBe(0);
  });
});

describe("furniture sprites", () => {
  it("gives a sofa a front layer (its back, over a sitting cat) only when seen from behind", () => {
    expect([0, 1, 2, 3].map((rot) => furnitureSprite("sofa", rot).front !== null)).toEqual([
      false,
      false,
      true,
      true,
    ]);
  });

  it("anchors every sprite on the tile's top corner, (18, H)", () => {
    const sprite = furnitureSprite("tree", 0, 1);
    expect([sprite.anchorX, sprite.anchorY, sprite.image.width, sprite.image.height]).toEqual([
      18, 62, 36, 80,
    ]);
    expect(headRoom("sofa")).toBe(24);
  });
});

describe("hit test", () => {
  const room = roomGeometry("cozy");
  // a point on the bookshelf at (3, 3) that the one at (2, 2) covers as well
  const top = room.project(3, 3);
  const [px, py] = [top.x, top.y - 20];

  it("takes the frontmost drawn piece: the greater x + y, on a tie the later in the list, never a flat one", () => {
    const back = piece("bookshelf", 2, 2);
    const front = piece("bookshelf", 3, 3);
    expect(pieceAt(room, [back], px, py, 0)).toBe(back);
    expect(pieceAt(room, [back, front], px, py, 0)).toBe(front);
    expect(pieceAt(room, [front, back], px, py, 0)).toBe(front);
    // on a tie the frame draws the later piece over the earlier
    const twin = { ...front, id: "twin" };
    expect(pieceAt(room, [twin, front], px, py, 0)).toBe(front);
    expect(pieceAt(room, [front, twin], px, py, 0)).toBe(twin);
    const centre = room.tileCenter(3, 3);
    expect(pieceAt(room, [piece("rug", 3, 3)], centre.x, centre.y, 0)).toBeNull();
  });

  it("misses where the sprite is transparent and outside it", () => {
    const lamp = piece("lamp", 3, 3);
    const corner = room.project(3, 3);
    expect(pieceAt(room, [lamp], corner.x - 17, corner.y - 40, 0)).toBeNull();
    expect(pieceAt(room, [lamp], corner.x, corner.y - 36, 0)).toBe(lamp);
    expect(pieceAt(room, [lamp], corner.x - 200, corner.y, 0)).toBeNull();
  });
});
