import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RoomItem } from "../core/records.ts";
import { catSprite } from "../look/cat-cache.ts";
import { CAT_FOOT } from "../look/cat-sprite.ts";
import { PixelCanvas, setCanvasMaker } from "../look/pixel-canvas.ts";
import { composeRoomFrame, COVER_ALPHA, GHOST_ALPHA, type RoomFrame } from "./compose.ts";
import { furnitureSprite } from "./furniture-sprite.ts";
import { roomGeometry } from "./iso.ts";
import { asContext, recordCanvases, RecordingContext, type Call } from "./testing/recording-context.ts";

beforeAll(recordCanvases);
afterAll(() => setCanvasMaker(null));

const piece = (kind: RoomItem["kind"], x: number, y: number, rot = 0): RoomItem => ({
  id: `${kind}${x}${y}`,
  kind,
  x,
  y,
  rot,
});
const room = roomGeometry("cozy");
const look = {
  fur: "gray",
  pattern: "solid",
  eyes: "blue",
  hat: "none",
  outfit: "none",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
} as const;

/** Names the drawn images and the hooks' marks, in drawing order. */
function run(frame: Partial<RoomFrame>, names: Map<unknown, string>): { calls: Call[]; order: string[] } {
  const ctx = new RecordingContext({ width: 320, height: 200 });
  const mark = (name: string) => (c: CanvasRenderingContext2D) => {
    c.fillStyle = `hook:${name}`;
    c.fillRect(0, 0, 1, 1);
  };
  composeRoomFrame(asContext(ctx), {
    now: 1000,
    width: 320,
    height: 200,
    offset: { x: 7, y: 5 },
    geometry: room,
    items: [],
    ...frame,
    hooks: {
      underActors: mark("under"),
      afterActors: mark("after"),
      lighting: mark("lighting"),
      overFlashes: mark("overFlashes"),
      sky: mark("sky"),
      actors: [{ depth: 6.6, draw: mark("monster") }],
    },
  });
  const order: string[] = [];
  for (const call of ctx.calls) {
    if (call.op === "drawImage") order.push(names.get(call.args[0]) ?? "image");
    else if (call.op === "fillRect" && String(call.fillStyle).startsWith("hook:"))
      order.push(String(call.fillStyle).slice(5));
    else if (call.op === "translate" || call.op === "restore") order.push(call.op);
    else if (call.op === "fillRect" && order.at(-1) !== String(call.fillStyle))
      order.push(String(call.fillStyle));
  }
  return { calls: ctx.calls, order };
}

describe("room frame", () => {
  it("draws in the painter's order: ground (backdrop, floor, flat pieces), tiles, actors by depth, effects, sky", () => {
    const backdrop = new PixelCanvas(400, 300);
    const floor = new PixelCanvas(room.width, room.height);
    const tree = new PixelCanvas(30, 42);
    const rug = piece("rug", 4, 4);
    const sofa = piece("sofa", 3, 3, 2);
    const plant = piece("plant", 1, 1);
    const cat = catSprite(look, "stand");
    const names = new Map<unknown, string>([
      [backdrop.canvas, "backdrop"],
      [floor.canvas, "floor"],
      [tree.canvas, "tree"],
      [furnitureSprite("rug", 0, 0, 0).image.canvas, "rug"],
      [furnitureSprite("sofa", 2).image.canvas, "sofa"],
      [furnitureSprite("sofa", 2).front!.canvas, "sofa front"],
      [furnitureSprite("plant").image.canvas, "plant"],
      [furnitureSprite("lamp", 0, 0).image.canvas, "ghost"],
      [cat.canvas, "cat"],
    ]);
    const { order } = run(
      {
        backdrop: {
          image: backdrop,
          at: { x: 40, y: 30 },
          items: [
            { x: 60, y: 60 },
            { x: 1000, y: 60 },
          ],
          sprite: () => ({ image: tree, footX: 15, footY: 40 }),
        },
        floor,
        items: [sofa, rug, plant],
        cats: [{ x: 3, y: 3, image: cat, footX: CAT_FOOT.x, footY: CAT_FOOT.y }],
        hover: { x: 2, y: 2 },
        selected: plant,
        ghost: "lamp",
        flashes: [{ x: 2, y: 2, since: 900 }],
        marks: [plant],
      },
      names,
    );
    // backdrop, tree, floor and rug come as one ground picture
    expect(order).toEqual([
      "image",
      "translate",
      "under",
      "#f2cf4a",
      "rgba(255,255,255,0.75)",
      "plant", // 2
      "ghost", // 2 + 0.25
      "sofa", // 6
      "cat", // 6.5
      "monster", // 6.6
      "sofa front", // 6.75
      "after",
      "lighting",
      "#e9dcff",
      "#ffffff",
      "#b48cff",
      "overFlashes",
      "#1c1622",
      "#ffffff",
      "#1c1622",
      "restore",
      "sky",
    ]);
  });

  it("fades the pieces in front of the user's cat that cover it to 35 %, and draws the ghost at 60 %", () => {
    const shelf = piece("bookshelf", 4, 4);
    const cushion = piece("cushion", 5, 5);
    const behind = piece("bookshelf", 2, 2);
    const names = new Map<unknown, string>([
      [furnitureSprite("bookshelf").image.canvas, "bookshelf"],
      [furnitureSprite("cushion").image.canvas, "cushion"],
      [furnitureSprite("bench").image.canvas, "ghost"],
      [furnitureSprite("bench").front!.canvas, "ghost front"],
    ]);
    const alphas = (frame: Partial<RoomFrame>) =>
      run(frame, names)
        .calls.filter((call) => call.op === "drawImage")
        .map((call) => [names.get(call.args[0]), call.alpha]);
    expect(
      alphas({
        items: [shelf, cushion, behind],
        self: { x: 3, y: 3 },
        hover: { x: 0, y: 0 },
        ghost: "bench",
      }),
    ).toEqual([
      ["ghost", GHOST_ALPHA],
      ["ghost front", GHOST_ALPHA],
      ["bookshelf", 1],
      ["bookshelf", COVER_ALPHA],
      ["cushion", 1],
    ]);
    // with no cat of the user's nothing fades
    expect(alphas({ items: [shelf] })).toEqual([["bookshelf", 1]]);
  });

  it("draws only what is outside the cabin while the user's cat is outside", () => {
    const inside = piece("plant", 2, 2);
    const outside = piece("plant", 12, 2);
    const { calls } = run({ items: [inside, outside], shown: (x) => x >= 10 }, new Map());
    const drawn = calls.filter((call) => call.op === "drawImage");
    expect(drawn).toHaveLength(1);
    expect(drawn[0].args.slice(1)).toEqual([room.project(12, 2).x - 18, room.project(12, 2).y - 34]);
  });
});
