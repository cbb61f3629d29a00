// Benchmark, not a test: what one canvas call of the kinds the game makes costs in the desktop program's engine on
// the software path beside Debian's chromium, on an off-page canvas of 1920 × 1080 as the game's frames are drawn.
// Per kind, the median over rounds of the time per call as it is made, and with the drawing done (a pixel read
// after the calls makes the canvas draw what it recorded), in microseconds; and whether a path of rectangles fills
// the same pixels as the rectangles one by one.
// Run: service/node_modules/.bin/tsx tests/e2e/desktop/bench-canvas-calls.ts
import "../lib/script-env.ts";
import { loadavg } from "node:os";
import { openChromium, openProgram } from "../lib/bench-sides.ts";
import { startDisplay } from "../lib/display.ts";
import { serveStatic } from "../lib/static-server.ts";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

type Figures = Record<string, string>;

/** Runs in the page. */
async function measureCalls(): Promise<Figures> {
  const [W, H, N, ROUNDS] = [1920, 1080, 3000, 9];
  const ctx = new OffscreenCanvas(W, H).getContext("2d")!;
  ctx.imageSmoothingEnabled = false;
  const at = (i: number, w = 0, h = 0): [number, number] => [(i * 37) % (W - w), (i * 53) % (H - h)];
  const median = (values: number[]) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
  const time = (calls: () => void): string => {
    const made: number[] = [];
    const drawn: number[] = [];
    // a first round untimed: the first calls of a kind pay for the engine's warm-up
    calls();
    for (let r = 0; r < ROUNDS; r++) {
      ctx.clearRect(0, 0, W, H);
      ctx.getImageData(0, 0, 1, 1);
      const t0 = performance.now();
      calls();
      const t1 = performance.now();
      ctx.getImageData(0, 0, 1, 1);
      made.push(((t1 - t0) * 1000) / N);
      drawn.push(((performance.now() - t0) * 1000) / N);
    }
    return `${median(made).toFixed(2)} / ${median(drawn).toFixed(2)}`;
  };
  // a sprite of the game's size, a third of it clear
  const sprite = (w: number, h: number) => {
    const pixels = new Uint8ClampedArray(w * h * 4);
    for (let i = 0; i < w * h; i++) if (i % 3) pixels.set([200, (i * 3) & 255, 90, 255], i * 4);
    const canvas = new OffscreenCanvas(w, h);
    canvas.getContext("2d")!.putImageData(new ImageData(pixels, w, h), 0, 0);
    return canvas;
  };
  const canvases = Array.from({ length: 16 }, () => sprite(40, 48));
  const bitmaps = Array.from({ length: 16 }, () => sprite(40, 48).transferToImageBitmap());
  const sheet = sprite(480, 384);
  const sheetBitmap = sprite(480, 384).transferToImageBitmap();
  const colours = ["#ff0000", "#00ff00", "#0000ff", "#ffee00"];
  const translucent = ["rgba(255,0,0,0.5)", "rgba(0,255,0,0.5)", "rgba(0,0,255,0.5)", "rgba(9,9,9,0.5)"];
  const figures: Figures = {};
  const row = (name: string, calls: () => void) => (figures[name] = time(calls));

  row("drawImage of a 40×48 OffscreenCanvas", () => {
    for (let i = 0; i < N; i++) ctx.drawImage(canvases[i & 15]!, ...at(i, 40, 48));
  });
  row("drawImage of a 40×48 ImageBitmap", () => {
    for (let i = 0; i < N; i++) ctx.drawImage(bitmaps[i & 15]!, ...at(i, 40, 48));
  });
  row("same, globalAlpha = 1 set before each", () => {
    for (let i = 0; i < N; i++) {
      ctx.globalAlpha = 1;
      ctx.drawImage(bitmaps[i & 15]!, ...at(i, 40, 48));
    }
  });
  row("40×48 cell of a 480×384 OffscreenCanvas sheet", () => {
    for (let i = 0; i < N; i++) ctx.drawImage(sheet, (i * 40) % 440, 0, 40, 48, ...at(i, 40, 48), 40, 48);
  });
  row("40×48 cell of a 480×384 ImageBitmap sheet", () => {
    for (let i = 0; i < N; i++)
      ctx.drawImage(sheetBitmap, (i * 40) % 440, 0, 40, 48, ...at(i, 40, 48), 40, 48);
  });
  row("fillRect 1×1, fillStyle set once", () => {
    ctx.fillStyle = "#ff0000";
    for (let i = 0; i < N; i++) ctx.fillRect(...at(i), 1, 1);
  });
  row("fillRect 1×1, the same fillStyle set before each", () => {
    for (let i = 0; i < N; i++) {
      ctx.fillStyle = "#ff0000";
      ctx.fillRect(...at(i), 1, 1);
    }
  });
  row("fillRect 1×1, one of 4 #rrggbb before each", () => {
    for (let i = 0; i < N; i++) {
      ctx.fillStyle = colours[i & 3]!;
      ctx.fillRect(...at(i), 1, 1);
    }
  });
  row("fillRect 1×1, one of 4 rgba() before each", () => {
    for (let i = 0; i < N; i++) {
      ctx.fillStyle = translucent[i & 3]!;
      ctx.fillRect(...at(i), 1, 1);
    }
  });
  row("fillRect 1×1, globalAlpha 0.7 or 1 before each", () => {
    ctx.fillStyle = "#ff0000";
    for (let i = 0; i < N; i++) {
      ctx.globalAlpha = i & 1 ? 1 : 0.7;
      ctx.fillRect(...at(i), 1, 1);
    }
    ctx.globalAlpha = 1;
  });
  row("the rectangles into one path, one fill", () => {
    ctx.fillStyle = "#ff0000";
    ctx.beginPath();
    for (let i = 0; i < N; i++) ctx.rect(...at(i), 1, 1);
    ctx.fill();
  });
  row("save, translate, restore", () => {
    for (let i = 0; i < N; i++) {
      ctx.save();
      ctx.translate(3, 4);
      ctx.restore();
    }
  });

  // the same translucent rectangles, one by one and as one path per colour, over a backdrop
  const pixelsOf = (fill: (c: OffscreenCanvasRenderingContext2D) => void) => {
    const c = new OffscreenCanvas(640, 360).getContext("2d")!;
    c.fillStyle = "#336699";
    c.fillRect(0, 0, 640, 360);
    c.translate(13, 7);
    c.globalAlpha = 0.7;
    fill(c);
    return c.getImageData(0, 0, 640, 360).data;
  };
  const rects = Array.from({ length: 900 }, (_, i) => [(i * 7) % 600, (i * 3) % 330, 1 + (i % 3), 1]);
  const oneByOne = pixelsOf((c) =>
    rects.forEach(([x, y, w, h], i) => {
      c.fillStyle = colours[Math.floor(i / 3) & 3]!;
      c.fillRect(x!, y!, w!, h!);
    }),
  );
  const asPaths = pixelsOf((c) => {
    for (let i = 0; i < rects.length; i += 3) {
      const path = new Path2D();
      for (const [x, y, w, h] of rects.slice(i, i + 3)) path.rect(x!, y!, w!, h!);
      c.fillStyle = colours[Math.floor(i / 3) & 3]!;
      c.fill(path);
    }
  });
  figures["bytes that differ, rectangles one by one or as paths"] = String(
    oneByOne.reduce((n, v, i) => n + (v === asPaths[i] ? 0 : 1), 0),
  );
  return figures;
}

// the script runner names its functions through a helper of its own, which the page has not
const code = `((__name) => (${measureCalls.toString()})())((f) => f)`;

async function inProgram(): Promise<Figures> {
  const display = await startDisplay();
  const side = await openProgram(display);
  try {
    return await side.page.evaluate<Figures>(code);
  } finally {
    await side.stop();
    await display.stop();
  }
}

async function inChromium(): Promise<Figures> {
  const display = await startDisplay();
  const folder = mkdtempSync(join(tmpdir(), "murvela-bench-calls-"));
  writeFileSync(join(folder, "index.html"), "<!doctype html><title>calls</title>");
  const served = await serveStatic(folder);
  const side = await openChromium(display, `${served.url}/index.html`);
  try {
    await side.page.until("the page", "document.readyState === 'complete'", 60_000);
    return await side.page.evaluate<Figures>(code);
  } finally {
    await side.stop();
    await served.close();
    await display.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

async function main(): Promise<void> {
  const program = await inProgram();
  const chromium = await inChromium();
  console.log(
    `\nµs per call as made / with the drawing done; load average ${loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
  console.log("call".padEnd(56) + "program".padStart(16) + "chromium".padStart(16));
  for (const name of Object.keys(program))
    console.log(name.padEnd(56) + program[name]!.padStart(16) + (chromium[name] ?? "-").padStart(16));
}

void main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
