import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { RoomItem } from "../core/records.ts";
import { PixelCanvas, setCanvasMaker } from "../look/pixel-canvas.ts";
import { roomGeometry } from "./iso.ts";
import {
  catLights,
  flicker,
  lightStampSteps,
  NightLayer,
  roomLightKinds,
  roomLights,
  themeDarkness,
} from "./light.ts";
import {
  asContext,
  recordCanvases,
  RecordingContext,
  RecordingGradient,
} from "./testing/recording-context.ts";

beforeAll(recordCanvases);
afterAll(() => setCanvasMaker(null));

const room = roomGeometry("big");
const piece = (kind: RoomItem["kind"], x: number, y: number, more: Partial<RoomItem> = {}): RoomItem => ({
  id: `${kind}${x}${y}`,
  kind,
  x,
  y,
  rot: 0,
  ...more,
});

describe("lights of a room", () => {
  it("lights every light piece that is on, a stove only with a job, a crystal cyan when turned round", () => {
    const items = [
      piece("lamp", 2, 2),
      piece("brazier", 5, 5),
      piece("stove", 7, 7),
      piece("stove", 8, 8, { job: { craft: "toast", start: 0, boost: 0 } }),
      piece("crystal", 3, 9),
      piece("crystal", 9, 3, { rot: 2 }),
      piece("sofa", 1, 1),
    ];
    const lights = roomLights(room, "plaza", items, new Set(["brazier55"]), 0);
    const centre = (x: number, y: number, lift: number) => {
      const c = room.tileCenter(x, y);
      return { x: c.x, y: c.y - lift };
    };
    expect(lights).toEqual([
      { ...centre(2, 2, 36), reach: 50, colour: "#ffe2a0" },
      { ...centre(8, 8, 12), reach: 26 * flicker(0, 8, 8), colour: "#ff9a3c" },
      { ...centre(3, 9, 10), reach: 36, colour: "#b48cff" },
      { ...centre(9, 3, 10), reach: 36, colour: "#6fe3ff" },
    ]);
  });

  it("lets a fire's reach breathe with the clock, each piece at its own phase", () => {
    const reach = (t: number, x: number) =>
      roomLights(room, "plaza", [piece("brazier", x, 0)], new Set(), t)[0].reach;
    expect(reach(0, 0)).toBe(54);
    expect(reach(1000, 0)).toBeCloseTo(
      54 * (1 + 0.05 * Math.sin(1000 / 95) + 0.025 * Math.sin(1000 / 41)),
      10,
    );
    expect(reach(1000, 1)).not.toBeCloseTo(reach(1000, 0), 3);
  });

  it("adds the cave's crystals and the night room's lanterns at the wall slots", () => {
    // big: left slots 5.25 and 10.4, right slots 5 and 11
    const cave = roomLights(room, "cave", [], new Set(), 0);
    expect(cave).toEqual([
      { ...room.project(0, 5.95, 10), reach: 44, colour: "#b48cff" },
      { ...room.project(0, 11.1, 10), reach: 44, colour: "#b48cff" },
      { ...room.project(6.25, 0, 10), reach: 44, colour: "#6fe3ff" },
      { ...room.project(12.25, 0, 10), reach: 44, colour: "#6fe3ff" },
    ]);
    const night = roomLights(room, "night", [], new Set(), 0);
    expect(night[0]).toEqual({ ...room.project(0, 5.925, 38), reach: 48, colour: "#ffcf8a" });
    expect(night[2]).toEqual({ ...room.project(6.25, 0, 40), reach: 48, colour: "#ffcf8a" });
    expect(roomLights(room, "night", [], new Set(), 0, true).length).toBe(2);
    expect(roomLights(room, "cabin", [], new Set(), 0)).toEqual([]);
  });
});

describe("lighting layer", () => {
  const lights = [
    { x: 50, y: 40, reach: 20, colour: "#ff9a3c" },
    { x: 90, y: 60, reach: 30, colour: "#6fe3ff" },
  ];

  it("veils the frame, punches the lights out, lays the veil and adds each light's glow", () => {
    const layer = new NightLayer();
    const ctx = new RecordingContext();
    layer.draw(asContext(ctx), { width: 320, height: 200, offset: { x: 7, y: 5 } }, 0.46, [
      ...lights,
      { x: 10.4, y: 9.6, reach: 20.2, colour: "#ff9a3c" },
    ]);
    type Stamp = { width: number; getContext(): RecordingContext };
    // a stamp is its light's gradient, centred on its middle pixel and reaching to the light's reach
    const stampOf = (image: unknown) => {
      const stamp = image as Stamp;
      const fill = stamp.getContext().of("fillRect")[0];
      const gradient = fill.fillStyle as RecordingGradient;
      return [stamp.width, gradient.args, gradient.stops, fill.args];
    };
    const night = (ctx.of("drawImage")[0].args[0] as Stamp).getContext();
    const steps = night.calls
      .filter((call) => ["fillRect", "drawImage"].includes(call.op))
      .map((call) =>
        call.op === "fillRect"
          ? [call.op, call.composite, call.fillStyle, ...call.args]
          : [call.op, call.composite, call.dx, ...call.args.slice(1)],
      );
    expect(steps).toEqual([
      ["fillRect", "copy", "rgba(6, 4, 14, 0.46)", 0, 0, 320, 200],
      ["drawImage", "destination-out", 7, 29, 19],
      ["drawImage", "destination-out", 7, 59, 29],
      ["drawImage", "destination-out", 7, -11, -11],
    ]);
    const holes = night.of("drawImage").map((call) => call.args[0]);
    const hole = [
      [0, "rgba(0, 0, 0, 1)"],
      [0.45, "rgba(0, 0, 0, 0.7)"],
      [1, "rgba(0, 0, 0, 0)"],
    ];
    expect(holes.map(stampOf)).toEqual([
      [42, [21, 21, 0, 21, 21, 20], hole, [0, 0, 42, 42]],
      [62, [31, 31, 0, 31, 31, 30], hole, [0, 0, 62, 62]],
      [42, [21, 21, 0, 21, 21, 20], hole, [0, 0, 42, 42]],
    ]);
    // lights of one reach share their stamp
    expect(holes[2]).toBe(holes[0]);
    const main = ctx.of("drawImage").map((call) => [call.composite, ...call.args.slice(1)]);
    expect(main).toEqual([
      ["source-over", -7, -5],
      ["lighter", 29, 19],
      ["lighter", 59, 29],
      ["lighter", -11, -11],
    ]);
    const glows = ctx
      .of("drawImage")
      .slice(1)
      .map((call) => stampOf(call.args[0]));
    expect(glows.map(([, , stops]) => stops)).toEqual([
      [
        [0, "#ff9a3c3a"],
        [1, "#ff9a3c00"],
      ],
      [
        [0, "#6fe3ff3a"],
        [1, "#6fe3ff00"],
      ],
      [
        [0, "#ff9a3c3a"],
        [1, "#ff9a3c00"],
      ],
    ]);
    expect(ctx.globalCompositeOperation).toBe("source-over");
  });

  it("has every stamp a room's flickering fires, walls and cats show made ahead of its frames", () => {
    const room = roomGeometry("hall");
    const items = [
      { id: "b", kind: "brazier" as const, x: 3, y: 4, rot: 0 },
      { id: "l", kind: "lamp" as const, x: 6, y: 2, rot: 0 },
    ];
    for (const step of lightStampSteps(roomLightKinds(room, "cave", items))) step();
    const layer = new NightLayer();
    const draw = (t: number) =>
      layer.draw(
        asContext(new RecordingContext()),
        { width: 320, height: 200, offset: { x: 0, y: 0 } },
        0.46,
        [
          ...roomLights(room, "cave", items, new Set(), t),
          ...catLights(room, 2.5, 3.25, true, true),
          ...catLights(room, 5, 5, false),
        ],
      );
    draw(0);
    const made = PixelCanvas.made;
    for (let t = 0; t < 5000; t += 7) draw(t);
    expect(PixelCanvas.made).toBe(made);
  });

  it("keeps one night canvas across frames and makes it again only for a new size", () => {
    const layer = new NightLayer();
    const frame = (width: number) => {
      const ctx = new RecordingContext();
      layer.draw(asContext(ctx), { width, height: 200, offset: { x: 0, y: 0 } }, 0.3, lights);
      return ctx.of("drawImage")[0].args[0];
    };
    const made = PixelCanvas.made;
    const first = frame(320);
    expect(frame(320)).toBe(first);
    expect(PixelCanvas.made).toBe(made + 1);
    expect(frame(400)).not.toBe(first);
    expect(PixelCanvas.made).toBe(made + 2);
  });

  it("draws nothing in the themes without darkness", () => {
    expect(
      Object.entries(themeDarkness)
        .filter(([, d]) => d === 0)
        .map(([theme]) => theme),
    ).toEqual(["cabin", "beach", "plaza"]);
    const ctx = new RecordingContext();
    new NightLayer().draw(
      asContext(ctx),
      { width: 10, height: 10, offset: { x: 0, y: 0 } },
      themeDarkness.plaza,
      lights,
    );
    expect(ctx.calls).toEqual([]);
  });
});
