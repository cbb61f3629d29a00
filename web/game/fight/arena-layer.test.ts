import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { beamAt, beamBackSweep, BLOW_WARN_MS, BOSS_RISE_MS } from "../core/arena.ts";
import type { CatLook } from "../core/records.ts";
import { setCanvasMaker } from "../look/pixel-canvas.ts";
import { roomGeometry } from "../render/iso.ts";
import { asContext, RecordingContext, recordCanvases } from "../render/testing/recording-context.ts";
import { ArenaLayer, beamTint, markAlpha, tileStamp, type FightWorld } from "./arena-layer.ts";
import { cachedFightSprites, foeSprite, warmFightSprites } from "./foe-sprites.ts";

beforeAll(() => recordCanvases());
afterAll(() => setCanvasMaker(null));

const look: CatLook = {
  fur: "orange",
  pattern: "tabby",
  eyes: "green",
  hat: "none",
  outfit: "shadow",
  eyeShape: "round",
  ears: "pointy",
  tail: "plain",
  collar: "none",
};

function arena(options: { reducedMotion?: boolean } = {}) {
  const clock = { t: 10_000 };
  const geometry = roomGeometry("hall");
  const me = { userId: "me", x: 2, y: 2, facing: "se" as const, look };
  const world: FightWorld = {
    now: () => clock.t,
    geometry: () => geometry,
    land: () => 0,
    canStandOn: (x, y) => x >= 0 && y >= 0 && x < geometry.cols && y < geometry.rows,
    arrivalNear: (tile) => tile,
    cat: (id) => (id === "me" ? me : null),
    cats: () => [me],
    placeSelf: () => undefined,
  };
  let r = 0;
  const layer = new ArenaLayer({
    world,
    selfId: "me",
    now: () => clock.t,
    random: () => (r = (r * 9301 + 49297) % 233280) / 233280,
    reducedMotion: () => options.reducedMotion ?? false,
  });
  layer.setDanger(true);
  const frame = () => {
    const ctx = new RecordingContext({ width: 400, height: 300 });
    const c = asContext(ctx);
    layer.update(0.016, clock.t);
    layer.underActors(c, clock.t);
    for (const actor of layer.actors(clock.t)) actor.draw(c);
    layer.afterActors(c, clock.t);
    layer.overFlashes(c, clock.t);
    return ctx.calls;
  };
  return { clock, layer, frame };
}

const boss = { id: "boss", x: 5, y: 5, seed: 7, age: 0, life: 1800 };

describe("the boss's warning marks", () => {
  it("grow brighter as the blow nears and flash pale at the blow", () => {
    expect(markAlpha(0.9, 0)).toBeGreaterThan(markAlpha(0.2, 0));
    const { clock, layer, frame } = arena();
    layer.setMonsters([], boss);
    const born = clock.t;
    const marks = (warn: number) => {
      clock.t = born + BOSS_RISE_MS + warn * BLOW_WARN_MS;
      const red = tileStamp("#e5484d").canvas;
      return frame().filter((c) => c.op === "drawImage" && c.args[0] === red);
    };
    const early = marks(0.2);
    const late = marks(0.9);
    expect(early.length).toBeGreaterThan(0);
    expect(late[0]!.alpha).toBeGreaterThan(early[0]!.alpha);
    clock.t = born + BOSS_RISE_MS + BLOW_WARN_MS + 10;
    const pale = tileStamp("#ffe7d1").canvas;
    const blow = frame().filter((c) => c.op === "drawImage" && c.args[0] === pale);
    expect(blow.length).toBeGreaterThan(0);
    expect(blow[0]!.alpha).toBeCloseTo(0.8, 6);
  });
});

describe("reduced motion", () => {
  it.each([false, true])("reduced motion %s: shake only without it, sparks either way", (reduced) => {
    const { clock, layer, frame } = arena({ reducedMotion: reduced });
    layer.setMonsters([{ id: "m1", kind: "zombie", x: 3, y: 3, seed: 1, age: 2000, life: 60 }]);
    layer.shake(5, 420);
    layer.hurtMonsters([{ id: "m1", life: 0, damage: 60 }], "me");
    clock.t += 50;
    const offsets = Array.from({ length: 8 }, () => layer.sceneOffset(clock.t));
    const moved = offsets.some((o) => o.x !== 0 || o.y !== 0);
    expect(moved).toBe(!reduced);
    expect(layer.sparks.length).toBe(18);
    expect(frame().some((c) => c.op === "fillRect" && c.fillStyle === "#9df0a4")).toBe(true);
  });
});

describe("damage numbers and health bars", () => {
  it("floats the local user's damage in yellow and another's in white, over a bar of the new life", () => {
    const { layer, frame } = arena();
    layer.setMonsters([
      { id: "a", kind: "slime", x: 3, y: 3, seed: 1, age: 2000, life: 40 },
      { id: "b", kind: "skeleton", x: 6, y: 3, seed: 2, age: 2000, life: 50 },
    ]);
    layer.hurtMonsters([{ id: "a", life: 30, damage: 10 }], "me");
    layer.hurtMonsters([{ id: "b", life: 45, damage: 5 }], "other");
    const calls = frame();
    expect(calls.filter((c) => c.fillStyle === "#ffe27a").length).toBeGreaterThan(0);
    expect(calls.filter((c) => c.fillStyle === "#f4f1ff").length).toBeGreaterThan(0);
    // the two bars' frames, and tracks
    expect(calls.filter((c) => c.op === "fillRect" && c.fillStyle === "#4a1d28")).toHaveLength(2);
  });
});

describe("fight sprites", () => {
  it("draws each kind, frame, mirroring and flash once and then only reuses them", () => {
    warmFightSprites();
    const held = cachedFightSprites();
    expect(foeSprite("zombie", 1, true, false)).toBe(foeSprite("zombie", 5, true, false));
    expect(foeSprite("boss", 2, true)).toBe(foeSprite("boss", 2, false));
    const white = foeSprite("slime", 0, false, true);
    expect(white.colourAt(12, 28)).toBe("#ffffff");
    const { layer, frame } = arena();
    layer.setMonsters(
      Array.from({ length: 24 }, (_, i) => ({
        id: `m${i}`,
        kind: (["zombie", "slime", "skeleton"] as const)[i % 3],
        x: 2 + (i % 8),
        y: 2 + Math.floor(i / 8),
        seed: i,
        age: 3000,
        life: 30,
      })),
      boss,
    );
    for (let i = 0; i < 5; i++) frame();
    expect(cachedFightSprites()).toBe(held);
  });
});

describe("the beam's warning tints", () => {
  const deg = Math.PI / 180;
  // out 150° from the start, then 250° back: the way back passes the start by 100°
  const warning = beamAt(7, 0, 600, false)!;
  const returning = beamAt(7, 0, 5300, false)!;
  const from = (beam: typeof warning, degrees: number) => beam.start + beam.turn * degrees * deg;

  it.each([
    ["on the way out", warning, 75, "ahead"],
    ["just past the start, swept only on the way back", warning, -50, "back"],
    ["beyond the way back", warning, -120, null],
    ["on the way back, still to sweep", returning, -60, "ahead"],
    ["on the way back, already swept", returning, 140, null],
  ] as const)("%s", (_, beam, degrees, tint) =>
    expect(beamTint(beam, beamBackSweep(false), from(beam, degrees))).toBe(tint),
  );
});
