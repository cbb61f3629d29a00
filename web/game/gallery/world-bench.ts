// The world's benchmark: a real GameWorld on the page, its update and draw timed frame by frame while cats walk,
// then idle with focus, without focus and hidden; canvases made after the warm-up and overlay mutations on idle
// frames are counted. The numbers land in window.__bench for the runner to print.
import type { OutfitId, PowerId } from "../core/enums.ts";
import type { Occupant } from "../core/records.ts";
import { ArenaLayer } from "../fight/arena-layer.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { framePresenter } from "../render/frame-presenter.ts";
import { GameWorld } from "../world/game-world.ts";
import { dungeonScene, DUNGEON_TILES, plazaScene, PLAZA_TILES, sceneCats } from "./scenes.ts";

const WARM_UP_MS = 2000;
const MEASURED_FRAMES = 600;
const IDLE_MS = 3000;

const percentile = (sorted: number[], p: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

const frames = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** The fight's powers the benchmark's cats cast in turn. */
const fighters: { outfit: OutfitId; powers: PowerId[] }[] = [
  { outfit: "shadow", powers: ["wave"] },
  { outfit: "monarch", powers: ["summon", "shadows"] },
  { outfit: "gerald", powers: ["slash", "shield"] },
];

/** `cats` replaces the scene's number of cats; with `seconds` the walking frames are timed for that long at most
 * and the idle rates are left out. */
export interface WorldBenchOptions {
  cats?: number;
  seconds?: number;
}

export async function runWorldBenchmark(
  which: "plaza" | "dungeon" | "fight",
  { cats: catCount, seconds }: WorldBenchOptions = {},
): Promise<void> {
  const fight = which === "fight";
  const plaza = which === "plaza";
  const [width, height] = plaza ? [1280, 720] : [1920, 1080];
  const host = document.getElementById("game-gallery")!;
  const stage = document.createElement("div");
  Object.assign(stage.style, {
    position: "relative",
    width: `${width}px`,
    height: `${height}px`,
    overflow: "hidden",
  });
  const canvas = document.createElement("canvas");
  canvas.className = "mv-dravon-canvas";
  canvas.style.imageRendering = "pixelated";
  const overlay = document.createElement("div");
  overlay.className = "mv-dravon-overlay";
  Object.assign(overlay.style, { position: "absolute", left: "0", top: "0" });
  stage.append(canvas, overlay);
  host.append(stage);

  // the scenes' rooms and cats, handed to the real world
  const scene = plaza ? plazaScene(width, height) : dungeonScene(width, height, true);
  const tiles = plaza ? PLAZA_TILES : DUNGEON_TILES;
  const cats = sceneCats(catCount ?? (plaza ? 14 : 12), tiles);
  const { options } = scene;
  const world = new GameWorld({
    canvas,
    surface: framePresenter(canvas),
    overlay,
    selfId: "c0",
    festive: true,
    seed: options.seed,
  });
  world.setRoom(options.layout, [...options.items], options.theme, 0);
  world.setDoorless(options.doorless ?? false);
  world.setWeather(plaza ? "fog" : "rain");
  world.resize(width, height, 0);
  // the hall's fit at 1920 × 1080 is 3; the world goes down to its least zoom
  if (!plaza) for (let i = 0; i < 4; i++) world.zoomBy(-1);
  const occupants: Occupant[] = cats.map((cat, i) => ({
    userId: `c${i}`,
    name: `Gato ${i}`,
    x: cat.x,
    y: cat.y,
    look: fight && i < 6 ? { ...cat.look, outfit: fighters[i % fighters.length]!.outfit } : cat.look,
  }));
  world.setOccupants(occupants, true);

  // the boss, 24 monsters and powers cast all the time: the sprites are drawn before the warm-up ends
  let caster: ReturnType<typeof setInterval> | null = null;
  if (fight) {
    const arena = new ArenaLayer({
      world: world.fightView(),
      selfId: "c0",
      now: () => performance.now(),
      random: Math.random,
    });
    arena.setDanger(true);
    world.setFightLayer(arena);
    const kinds = ["zombie", "slime", "skeleton"] as const;
    arena.setMonsters(
      Array.from({ length: 24 }, (_, i) => ({
        id: `m${i}`,
        kind: kinds[i % 3],
        x: 2 + ((i * 5) % 14),
        y: 2 + ((i * 7) % 14),
        seed: 1000 + i,
        age: 1000,
        life: 1_000_000,
      })),
      { id: "boss", x: 9, y: 9, seed: 77, age: 0, life: 1_000_000 },
    );
    let round = 0;
    caster = setInterval(() => {
      for (let i = 0; i < 6; i++) {
        const { powers } = fighters[i % fighters.length]!;
        world.cast(`c${i}`, powers[round % powers.length], Math.floor(Math.random() * 2 ** 31));
      }
      round++;
    }, 450);
  }

  // time update and draw apart from the page's own work
  const spent: number[] = [];
  let measuring = false;
  const update = world.update.bind(world);
  const draw = world.draw.bind(world);
  let t0 = 0;
  world.update = (dt, now) => {
    t0 = performance.now();
    update(dt, now);
  };
  world.draw = (now) => {
    draw(now);
    if (measuring) spent.push(performance.now() - t0);
  };
  // draw calls of every 2D context of the page, on it or off it, while the frames are timed
  let drawCalls = 0;
  const prototypes = [
    CanvasRenderingContext2D.prototype,
    globalThis.OffscreenCanvasRenderingContext2D?.prototype,
  ];
  const counted = <K extends "drawImage" | "fillRect" | "putImageData">(name: K) => {
    for (const prototype of prototypes) {
      if (!prototype) continue;
      const real = prototype[name] as (...args: unknown[]) => void;
      (prototype[name] as unknown) = function (this: unknown, ...args: unknown[]) {
        if (measuring) drawCalls++;
        return real.apply(this, args);
      };
    }
  };
  counted("drawImage");
  counted("fillRect");
  counted("putImageData");

  // remote cats walk to another of the scene's tiles whenever they arrive
  let walking = true;
  let turn = 0;
  const walker = setInterval(() => {
    if (!walking) return;
    for (let i = 1; i < occupants.length; i++) {
      const [x, y] = tiles[(i + turn) % tiles.length];
      world.walk(`c${i}`, x, y);
    }
    turn++;
  }, 700);

  // the warm-up lasts until the world has made the sprites of the room and its cats
  await frames(WARM_UP_MS);
  while (world.warming) await frames(100);
  const canvasesAtWarmUp = PixelCanvas.made;
  measuring = true;
  window.__benchMeasuring = true;
  const measuredFrom = performance.now();
  const until = seconds === undefined ? Infinity : measuredFrom + seconds * 1000;
  while (spent.length < MEASURED_FRAMES && performance.now() < until) await frames(250);
  measuring = false;
  const measuredMs = performance.now() - measuredFrom;
  const canvasesAfterWarmUp = PixelCanvas.made - canvasesAtWarmUp;
  const sorted = [...spent].sort((a, b) => a - b);
  const moving = {
    scene: fight ? "world dungeon fight: the boss, 24 monsters and powers" : `world ${which}`,
    stage: `${width} × ${height} at zoom ${world.scale}`,
    cats: occupants.length,
    pieces: options.items.length,
    lights: scene.lightCount(Date.now(), cats),
    frames: spent.length,
    framesPerSecond: +((spent.length * 1000) / measuredMs).toFixed(1),
    drawCallsPerFrame: Math.round(drawCalls / Math.max(1, spent.length)),
    p50Ms: +percentile(sorted, 0.5).toFixed(2),
    p95Ms: +percentile(sorted, 0.95).toFixed(2),
    maxMs: +sorted[sorted.length - 1].toFixed(2),
    canvasesAfterWarmUp,
  };
  if (seconds !== undefined) {
    clearInterval(walker);
    if (caster) clearInterval(caster);
    world.destroy();
    window.__bench = moving;
    return;
  }

  // idle: nobody walks any more
  walking = false;
  clearInterval(walker);
  if (caster) clearInterval(caster);
  world.setFightLayer(null);
  const still = () => occupants.every((o) => (world.catState(o.userId)?.path.length ?? 0) === 0);
  while (!still()) await frames(100);
  await frames(500);
  let mutations = 0;
  const observer = new MutationObserver((list) => (mutations += list.length));
  observer.observe(overlay, { subtree: true, childList: true, attributes: true, characterData: true });
  const idleRate = async () => {
    const before = world.draws;
    await frames(IDLE_MS);
    return +(((world.draws - before) * 1000) / IDLE_MS).toFixed(1);
  };
  const focused = await idleRate();
  const realFocus = document.hasFocus.bind(document);
  document.hasFocus = () => false;
  const unfocused = await idleRate();
  document.hasFocus = realFocus;
  Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
  document.dispatchEvent(new Event("visibilitychange"));
  const hidden = await idleRate();
  observer.disconnect();

  window.__bench = {
    ...moving,
    idleDrawsPerSecond: { focused, unfocused, hidden },
    overlayMutationsIdle: mutations,
  };
}
