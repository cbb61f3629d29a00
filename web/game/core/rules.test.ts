import { describe, expect, it } from "vitest";
import type { FurnitureKind } from "./enums.ts";
import { placeFor } from "./places.ts";
import type { CraftJob, RoomItem } from "./records.ts";
import {
  craftEndsAt,
  craftProgress,
  dailyCoinsFor,
  formatCraftTime,
  kindCounts,
  roomGrid,
  streakDay,
  userPieceId,
  validateRoomItems,
} from "./rules.ts";

let next = 0;
const piece = (kind: FurnitureKind, x: number, y: number, rot = 0): RoomItem => ({
  id: `t${next++}`,
  kind,
  x,
  y,
  rot,
});
const forest = placeFor("place:forest")!.items;

describe("room grid", () => {
  it("answers paths to the own tile, to a solid piece and to a seat", () => {
    const grid = roomGrid([piece("plant", 3, 3), piece("sofa", 5, 5)]);
    expect(grid.path({ x: 2, y: 2 }, { x: 2, y: 2 })).toEqual([]);
    expect(grid.path({ x: 2, y: 2 }, { x: 3, y: 3 })).toBeNull();
    expect(grid.path({ x: 4, y: 5 }, { x: 5, y: 5 })).toEqual([{ x: 5, y: 5 }]);
    expect(grid.path({ x: 2, y: 2 }, { x: 20, y: 2 })).toBeNull();
  });

  it("pins a tie between equally short paths by the order of the neighbours", () => {
    expect(roomGrid([]).path({ x: 0, y: 0 }, { x: 1, y: 1 })).toEqual([
      { x: 1, y: 0 },
      { x: 1, y: 1 },
    ]);
    expect(roomGrid([]).path({ x: 1, y: 1 }, { x: 0, y: 0 })).toEqual([
      { x: 0, y: 1 },
      { x: 0, y: 0 },
    ]);
  });

  it("never walks through a solid piece, a seat included, and goes round it", () => {
    // A row of seats and plants across the cozy cabin, with one free tile at its end.
    const wall = [...Array(9).keys()].map((x) => piece(x % 2 ? "cushion" : "plant", x, 4));
    const path = roomGrid(wall).path({ x: 0, y: 2 }, { x: 0, y: 6 })!;
    expect(path.at(-1)).toEqual({ x: 0, y: 6 });
    expect(path.every((tile) => tile.y !== 4 || tile.x === 9)).toBe(true);
    expect(path).toHaveLength(4 + 9 * 2);
  });

  it("lets the later of two pieces on one tile count", () => {
    const seatLast = roomGrid([piece("plant", 2, 2), piece("bench", 2, 2, 3)]);
    expect(seatLast.canStandOn(2, 2)).toBe(true);
    expect(seatLast.seatAt(2, 2)).toEqual({ height: 7, facing: "nw" });
    const plantLast = roomGrid([piece("bench", 2, 2), piece("plant", 2, 2)]);
    expect(plantLast.solidAt(2, 2)?.kind).toBe("plant");
    expect(plantLast.canStandOn(2, 2)).toBe(false);
    expect(plantLast.seatAt(2, 2)).toBeNull();
  });

  it("lets a piece off the floor block no tile of the floor", () => {
    // Tiles are keyed by y × width + x: a piece one past the width must not land on the next row's first tile.
    const grid = roomGrid([piece("plant", 10, 0), piece("plant", -1, 2)]);
    expect(grid.canStandOn(0, 1)).toBe(true);
    expect(grid.canStandOn(9, 1)).toBe(true);
    expect(grid.solidAt(10, 0)).toBeNull();
  });

  it("leaves flat pieces walkable and portals standable", () => {
    const grid = roomGrid([piece("rug", 2, 2), piece("portal", 4, 4)]);
    expect(grid.solidAt(2, 2)).toBeNull();
    expect(grid.path({ x: 1, y: 2 }, { x: 3, y: 2 })).toEqual([
      { x: 2, y: 2 },
      { x: 3, y: 2 },
    ]);
    expect(grid.canStandOn(4, 4)).toBe(true);
    expect(grid.path({ x: 3, y: 4 }, { x: 5, y: 4 })).toHaveLength(4);
  });

  it("never crosses the cabin's wall between cabin and land", () => {
    const grid = roomGrid([], "cozy", undefined, 20);
    expect(grid.canStandOn(12, 3)).toBe(true);
    expect(grid.path({ x: 5, y: 5 }, { x: 12, y: 3 })).toBeNull();
    expect(grid.path({ x: 12, y: 3 }, { x: 5, y: 5 })).toBeNull();
    const outside = grid.path({ x: 12, y: 3 }, { x: 3, y: 12 })!;
    expect(outside.length).toBeGreaterThan(0);
    expect(outside.every((tile) => tile.x >= 10 || tile.y >= 10)).toBe(true);
    // Without land the same floor is one side.
    expect(roomGrid([], "long").path({ x: 0, y: 0 }, { x: 15, y: 7 })).toHaveLength(22);
  });

  it.each([
    ["no opened set", undefined, true, null, [{ x: 11, y: 8 }]],
    ["an opened set without the gate", [] as string[], false, null, null],
    [
      "the gate opened",
      ["gate"],
      true,
      [
        { x: 11, y: 8 },
        { x: 12, y: 8 },
      ],
      [{ x: 11, y: 8 }],
    ],
  ])("the forest's stone gate with %s", (_, opened, standable, through, onto) => {
    const grid = roomGrid(forest, "hall", opened);
    expect(grid.canStandOn(11, 8)).toBe(standable);
    expect(grid.path({ x: 10, y: 8 }, { x: 12, y: 8 })).toEqual(through);
    expect(grid.path({ x: 10, y: 8 }, { x: 11, y: 8 })).toEqual(onto);
  });
});

describe("where an arriving cat stands", () => {
  const at =
    (...tiles: [number, number][]) =>
    (x: number, y: number) =>
      tiles.some(([tx, ty]) => tx === x && ty === y);
  it.each([
    ["a free entrance", [], at(), { x: 1, y: 6 }],
    ["a cat at the entrance", [], at([1, 6]), { x: 2, y: 6 }],
    ["a cat there and a sofa beside it", [piece("sofa", 2, 6)], at([1, 6]), { x: 1, y: 7 }],
    ["a rug beside it, which takes a cat", [piece("rug", 2, 6)], at([1, 6]), { x: 2, y: 6 }],
    ["cats on every free neighbour", [], at([1, 6], [2, 6], [1, 7], [0, 6], [1, 5]), { x: 3, y: 6 }],
  ] as const)("%s", (_, items, taken, expected) => {
    expect(roomGrid(items, "cozy").arrivalNear({ x: 1, y: 6 }, taken)).toEqual(expected);
  });

  it("stays on its side of the wall, and keeps the tile when every free one is taken", () => {
    // with land the tile (1, 10) outside the wall is no way on from (1, 9)
    const grid = roomGrid([], "cozy", undefined, 14);
    expect(grid.arrivalNear({ x: 1, y: 9 }, at([1, 9], [2, 9], [0, 9], [1, 8]))).toEqual({ x: 3, y: 9 });
    const walled = roomGrid([piece("plant", 1, 0), piece("plant", 0, 1)], "cozy");
    expect(walled.arrivalNear({ x: 0, y: 0 }, at([0, 0]))).toEqual({ x: 0, y: 0 });
  });
});

describe("room validation", () => {
  const owned = { rug: 5, sofa: 5, plant: 5, cushion: 2, pine: 1 };

  it.each<[string, RoomItem[], string | null, { land?: number; scenery?: boolean }?]>([
    [
      "241 pieces fail on the count before anything else",
      [...Array(241)].map(() => ({ id: "same", kind: "pine", x: 99, y: 99, rot: 0 })),
      "too many items",
    ],
    ["a rug and a sofa share a tile", [piece("rug", 3, 3), piece("sofa", 3, 3)], null],
    ["two rugs on one tile", [piece("rug", 3, 3), piece("rug", 3, 3)], "two items on the same tile"],
    [
      "two pieces with one id",
      [piece("rug", 3, 3), { ...piece("sofa", 4, 4), id: "t-dup" }, { ...piece("sofa", 5, 5), id: "t-dup" }],
      "duplicate item id",
    ],
    ["a piece off the floor", [piece("sofa", 10, 3)], "item outside the room"],
    ["scenery in a cabin", [piece("pine", 3, 3)], "scenery is not furniture"],
    ["scenery where it is allowed", [piece("pine", 3, 3)], null, { scenery: true }],
    ["a plant on the door tile", [piece("plant", 0, 6)], "item blocks the door"],
    ["a plant on the entrance tile", [piece("plant", 1, 6)], "item blocks the door"],
    ["a rug on the door tile", [piece("rug", 0, 6), piece("rug", 1, 6)], null],
    ["a plant two tiles in from the door", [piece("plant", 2, 6)], null],
    ["a plant on the land gate", [piece("plant", 5, 10)], "item blocks the door", { land: 20 }],
    ["a plant behind the land gate", [piece("plant", 5, 11)], "item blocks the door", { land: 20 }],
    ["a plant beside the land gate", [piece("plant", 6, 10)], null, { land: 20 }],
    [
      "a third cushion with two owned",
      [piece("cushion", 1, 1), piece("cushion", 2, 1), piece("cushion", 3, 1)],
      "item not owned",
    ],
    ["a kind never owned", [piece("tv", 1, 1)], "item not owned"],
  ])("%s", (_, items, refusal, options = {}) => {
    expect(validateRoomItems(items, owned, "cozy", options.scenery ?? false, options.land ?? 0)).toBe(
      refusal,
    );
  });

  it("takes the first failure in list order", () => {
    const items = [
      piece("cushion", 1, 1),
      piece("cushion", 2, 1),
      piece("cushion", 3, 1),
      piece("sofa", 0, 6),
    ];
    expect(validateRoomItems(items, owned)).toBe("item not owned");
    expect(validateRoomItems(items.slice().reverse(), owned)).toBe("item blocks the door");
  });

  it("passes ownership for a place validated with its own counts", () => {
    const items = [piece("sofa", 1, 1), piece("sofa", 2, 1)];
    expect(validateRoomItems(items, kindCounts(items))).toBeNull();
  });
});

describe("crafting and the daily prize", () => {
  const job: CraftJob = { craft: "soup", start: 1_000_000, boost: 60_000 };

  it("ends a job its recipe's minutes after the start, less the boost", () => {
    expect(craftEndsAt(job)).toBe(1_000_000 + 30 * 60_000 - 60_000);
    expect(craftProgress(job, 0)).toBe(0);
    expect(craftProgress(job, 1_000_000)).toBeCloseTo(1 / 30, 9);
    expect(craftProgress(job, craftEndsAt(job))).toBe(1);
    expect(craftProgress(job, craftEndsAt(job) + 1e9)).toBe(1);
  });

  it.each([
    [1, "1 min"],
    [0, "1 min"],
    [59 * 60_000, "59 min"],
    [59 * 60_000 + 1000, "1 h"],
    [90 * 60_000, "1,5 h"],
    [(24 * 60 - 1) * 60_000, "24 h"],
    [24 * 3_600_000, "1 dia"],
    [36 * 3_600_000, "1,5 dias"],
    [48 * 3_600_000, "2 dias"],
  ])("formats %s ms as %s", (ms, text) => {
    expect(formatCraftTime(ms)).toBe(text);
  });

  it.each([
    [0, 50, 0],
    [1, 50, 1],
    [2, 60, 2],
    [7, 110, 7],
    [10, 110, 10],
    [11, 110, 1],
    [30, 110, 10],
  ])("streak %s pays %s on day %s", (streak, coins, day) => {
    expect(dailyCoinsFor(50, streak)).toBe(coins);
    expect(streakDay(streak)).toBe(day);
  });

  it("makes piece ids of the time in base 36 and four random characters", () => {
    const id = userPieceId(1_700_000_000_000, () => 0.999);
    expect(id).toBe("i" + (1_700_000_000_000).toString(36) + "zzzz");
    expect(id.length).toBeLessThanOrEqual(24);
  });
});
