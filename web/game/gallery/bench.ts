// The frame benchmark: whole frames composed from the renderers in the page, timed one by one after a warm-up,
// with the canvases made after it counted. The numbers land in window.__bench for the runner to print.
import { PixelCanvas } from "../look/pixel-canvas.ts";
import { catSprite } from "../look/cat-cache.ts";
import { furnitureSprite } from "../render/furniture-sprite.ts";
import {
  dungeonScene,
  DUNGEON_TILES,
  plazaScene,
  PLAZA_TILES,
  sceneCats,
  spriteFrames,
  type Scene,
  type SceneCat,
} from "./scenes.ts";

const WARM_UP_MS = 2000;
const MEASURED_FRAMES = 600;

declare global {
  interface Window {
    __bench?: unknown;
    /** Set once the timed frames begin. */
    __benchMeasuring?: boolean;
  }
}

const percentile = (sorted: number[], p: number) =>
  sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))];

/** Every sprite, and its canvas, that a room's pieces and cats and its swaying scenery can show. */
function buildSprites(scene: Scene, cats: readonly SceneCat[]): void {
  const joins = scene.frame.joins ?? new Map<string, number>();
  for (const item of scene.options.items) {
    for (let frame = 0; frame < spriteFrames(item.kind); frame++) {
      const sprite = furnitureSprite(item.kind, item.rot, frame, joins.get(item.id) ?? 0);
      void sprite.image.canvas;
      void sprite.front?.canvas;
    }
  }
  for (const cat of cats) {
    for (const pose of ["stand", "walk-a", "walk-b"] as const) {
      for (let view = 0; view < 4; view++) {
        for (let frame = 0; frame < 4; frame++) {
          for (const blink of pose === "stand" ? [false, true] : [false]) {
            void catSprite(cat.look, pose, view >= 2, view % 2 === 1, blink, frame).canvas;
          }
        }
      }
    }
  }
  const backdrop = scene.frame.backdrop;
  for (const item of backdrop?.items ?? [])
    for (let frame = 0; frame < 4; frame++) void backdrop!.sprite(item, frame).image.canvas;
}

/** Cats wander round their tiles so that their poses, views and frames change. */
function wander(cats: readonly SceneCat[], now: number): SceneCat[] {
  return cats.map((cat, i) => {
    if (!cat.moving) return cat;
    const angle = now / 900 + i;
    const facing = (["se", "sw", "nw", "ne"] as const)[
      Math.floor(((angle % (2 * Math.PI)) / (2 * Math.PI)) * 4) % 4
    ];
    return { ...cat, x: cat.x + Math.cos(angle) * 0.8, y: cat.y + Math.sin(angle) * 0.8, facing };
  });
}

export async function runBenchmark(which: "plaza" | "dungeon"): Promise<void> {
  const plaza = which === "plaza";
  // the plaza fills 1280 × 720 at its fit zoom of 2; the dungeon 1920 × 1080 at scale 1
  const [width, height, zoom] = plaza ? [640, 360, 2] : [1920, 1080, 1];
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  canvas.style.width = `${width * zoom}px`;
  canvas.style.imageRendering = "pixelated";
  document.getElementById("game-gallery")!.append(canvas);
  const ctx = canvas.getContext("2d")!;

  const coldStart = performance.now();
  const scene = plaza ? plazaScene(width, height) : dungeonScene(width, height, true);
  const cats = plaza ? sceneCats(14, PLAZA_TILES) : sceneCats(12, DUNGEON_TILES);
  const sceneMs = performance.now() - coldStart;
  const spriteStart = performance.now();
  buildSprites(scene, cats);
  const spritesMs = performance.now() - spriteStart;

  const frameMs: number[] = [];
  let canvasesAtWarmUp = 0;
  const started = performance.now();
  await new Promise<void>((done) => {
    const step = (now: number) => {
      const t0 = performance.now();
      scene.draw(ctx, Date.now(), wander(cats, now), plaza ? "fog" : "rain");
      // reading a pixel makes the canvas finish its drawing inside the measured time
      ctx.getImageData(0, 0, 1, 1);
      const spent = performance.now() - t0;
      if (now - started < WARM_UP_MS) canvasesAtWarmUp = PixelCanvas.made;
      else frameMs.push(spent);
      if (frameMs.length < MEASURED_FRAMES) requestAnimationFrame(step);
      else done();
    };
    requestAnimationFrame(step);
  });
  const sorted = [...frameMs].sort((a, b) => a - b);
  const items = scene.options.items;
  window.__bench = {
    scene: which,
    canvas: `${width} × ${height} at zoom ${zoom}`,
    cats: cats.length,
    pieces: items.length,
    lights: scene.lightCount(Date.now(), cats),
    sceneBuildMs: Math.round(sceneMs),
    coldSpriteBuildMs: Math.round(spritesMs),
    frames: frameMs.length,
    p50Ms: +percentile(sorted, 0.5).toFixed(2),
    p95Ms: +percentile(sorted, 0.95).toFixed(2),
    maxMs: +sorted[sorted.length - 1].toFixed(2),
    canvasesAfterWarmUp: PixelCanvas.made - canvasesAtWarmUp,
  };
}
