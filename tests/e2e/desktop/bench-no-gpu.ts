// Benchmark, not a test: the desktop program's own engine on the software path beside Debian's chromium (no GPU,
// a window on the same Xvfb screen), the same page in the same run, the two taking turns. Scenes: the game's plaza
// with two cats walking and the boss fight (the game's world driven by its development page, run inside the
// program's main page), the sign-in screen while the season's decorations move (10 s after a pointer move), and a
// call of two (the program against a chromium page, media through the local media server in a network namespace).
// Prints per scene the frames a second and the frame time of the page's update and draw (game), the CPU time of the
// page's renderer main thread per game frame (game; the same work on both sides, wherever the engine plays the
// frame's drawing back), the CPU of all the processes of each side as a share of one core, and program ÷ chromium.
// Run: service/node_modules/.bin/tsx tests/e2e/desktop/bench-no-gpu.ts [plaza|fight|sign-in|call|after-call]…
// MURVELA_BUILD_DIR picks another build's program; BENCH_RUNS the number of paired runs (default 2); BENCH_PROFILE
// prints where the game's script time goes on each side.
import "../lib/script-env.ts";
import { loadavg } from "node:os";
import { openChromium, openProgram } from "../lib/bench-sides.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { startDisplay } from "../lib/display.ts";
import { serveGallery, type GalleryServer } from "../lib/gallery-build.ts";
import { webDist } from "../lib/paths.ts";
import { descendants, threadCpuSeconds, usage } from "../lib/processes.ts";
import { serveStatic } from "../lib/static-server.ts";

const runs = Number(process.env.BENCH_RUNS ?? 2);
const measureSeconds = 10;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** CPU seconds of a process and everything below it. */
const treeCpu = (pid: number) => usage([pid, ...descendants(pid).map((p) => p.pid)]).cpuSeconds;

interface Sample {
  fps?: number;
  frameMs?: number;
  /** CPU ms of the page's renderer main thread per game frame. */
  mainMs?: number;
  /** Canvas draw calls (drawImage, fillRect, putImageData) per game frame. */
  drawCalls?: number;
  /** Share of one core, in per cent. */
  cpu: number;
}

interface ProfileNode {
  id: number;
  callFrame: { functionName: string; url: string; lineNumber: number };
}

/** The page's script time by function over a profile, the largest first. */
function topFunctions(
  profile: { nodes: ProfileNode[]; samples: number[]; timeDeltas: number[] },
  count = 12,
) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const spent = new Map<string, number>();
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id)!.callFrame;
    const name = `${frame.functionName || "(anonymous)"} ${frame.url.split("/").pop()}:${frame.lineNumber + 1}`;
    spent.set(name, (spent.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  const total = [...spent.values()].reduce((a, b) => a + b, 0);
  return [...spent.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, count)
    .map(([name, ms]) => `${((100 * ms) / total).toFixed(1).padStart(5)} %  ${name}`);
}

/**
 * The main threads of the renderers below a side's first process, with their CPU seconds so far. The program's
 * renderers keep the command line of the zygote they were forked from; the zygotes themselves idle.
 */
const rendererMains = (pid: number) =>
  new Map(
    descendants(pid)
      .filter((p) => /--type=(renderer|zygote)/.test(p.command))
      .map((p) => [p.pid, threadCpuSeconds(p.pid, p.pid)] as const),
  );

/**
 * Waits for the game's timed frames to begin, and measures the side's CPU until the page's figures land; with
 * BENCH_PROFILE set, prints where the page's script time went meanwhile.
 */
async function timedGame(page: CdpPage, pid: number, side: string): Promise<Sample> {
  await page.until("the timed frames", "!!window.__benchMeasuring", 300_000);
  const profiling = !!process.env.BENCH_PROFILE;
  if (profiling) {
    await page.send("Profiler.enable");
    await page.send("Profiler.start");
  }
  const from = { cpu: treeCpu(pid), mains: rendererMains(pid), at: Date.now() };
  await page.until("the figures", "!!window.__bench", 300_000);
  const seconds = (Date.now() - from.at) / 1000;
  const cpu = ((treeCpu(pid) - from.cpu) / seconds) * 100;
  // the page's renderer is the one whose main thread worked most meanwhile; the others idle
  const spent = [...rendererMains(pid)]
    .map(([renderer, now]) => now - (from.mains.get(renderer) ?? now))
    .filter(Number.isFinite);
  const main = spent.length ? Math.max(...spent) : NaN;
  if (profiling) {
    const { profile } = await page.send<{ profile: Parameters<typeof topFunctions>[0] }>("Profiler.stop");
    console.log(`${side}: script time by function\n${topFunctions(profile).join("\n")}`);
  }
  const bench = await page.evaluate<{ framesPerSecond: number; p50Ms: number; drawCallsPerFrame: number }>(
    "window.__bench",
  );
  return {
    fps: bench.framesPerSecond,
    frameMs: bench.p50Ms,
    // the frames a second are the page's over nearly the same window as the thread's CPU
    mainMs: +(((main / seconds) * 1000) / bench.framesPerSecond).toFixed(2) || undefined,
    drawCalls: bench.drawCallsPerFrame,
    cpu,
  };
}

const gameQuery = (scene: "plaza" | "fight") =>
  `?bench=world-${scene}&seconds=${measureSeconds}${scene === "plaza" ? "&cats=2" : ""}`;

async function gameInProgram(gallery: GalleryServer, scene: "plaza" | "fight"): Promise<Sample> {
  const display = await startDisplay();
  const side = await openProgram(display);
  try {
    // the development page's script in the program's page, its stage over the program's own screen
    const html = await (await fetch(gallery.url)).text();
    const script = /src="([^"]+\.js)"/.exec(html)![1]!;
    const code = await (await fetch(new URL(script, gallery.url))).text();
    await side.page.evaluate(`(() => {
      document.getElementById("root").style.display = "none";
      document.body.insertAdjacentHTML("beforeend", '<div id="game-gallery" style="position:fixed;inset:0;z-index:2147483647;background:#000"></div>');
      history.replaceState(null, "", ${JSON.stringify(gameQuery(scene))});
      return true;
    })()`);
    await side.page.evaluate(`${code}\n;true`);
    return await timedGame(side.page, side.child.pid!, "program");
  } finally {
    await side.stop();
    await display.stop();
  }
}

async function gameInChromium(gallery: GalleryServer, scene: "plaza" | "fight"): Promise<Sample> {
  const display = await startDisplay();
  const side = await openChromium(display, `${gallery.url}${gameQuery(scene)}`);
  try {
    return await timedGame(side.page, side.child.pid!, "chromium");
  } finally {
    await side.stop();
    await display.stop();
  }
}

/** A pointer move starts the decorations; the CPU of the next 10 s is taken. */
async function decorationsMoving(page: CdpPage, pid: number): Promise<Sample> {
  await sleep(3000);
  await page.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: 300, y: 300 });
  const before = treeCpu(pid);
  await sleep(measureSeconds * 1000);
  return { cpu: ((treeCpu(pid) - before) / measureSeconds) * 100 };
}

async function signInInProgram(): Promise<Sample> {
  const display = await startDisplay();
  const side = await openProgram(display);
  try {
    return await decorationsMoving(side.page, side.child.pid!);
  } finally {
    await side.stop();
    await display.stop();
  }
}

async function signInInChromium(): Promise<Sample> {
  const display = await startDisplay();
  const served = await serveStatic(webDist);
  const side = await openChromium(display, `${served.url}/`);
  try {
    await side.page.until("the sign-in card", `!!document.querySelector(".m2-card")`, 60_000);
    return await decorationsMoving(side.page, side.child.pid!);
  } finally {
    await side.stop();
    await served.close();
    await display.stop();
  }
}

/**
 * A call of two, both talking (the tone as microphone): the CPU of the program's processes and of chromium's,
 * then the program's again with its page's animations paused, which is what the pulse costs.
 */
async function call(): Promise<{ program: Sample; chromium: Sample; paused: Sample }> {
  const { DesktopRoom, until } = await import("../lib/desktop-room.ts");
  const room = await DesktopRoom.start({});
  try {
    await room.joinSalaFromDesk();
    await room.joinSalaFromPage(room.biaPage);
    await until("the program to hear bia", async () => (await room.deskLevel()) > 0.01);
    await until("bia to hear the program", async () => (await room.pageLevel(room.biaPage)) > 0.01);
    await sleep(3000);
    const programPid = room.program.process.pid!;
    const chromiumPids = () =>
      descendants(process.pid)
        .filter((p) => /chrom/.test(p.command) && !/QtWebEngine|murvela/.test(p.command))
        .map((p) => p.pid);
    const measure = async () => {
      const pids = chromiumPids();
      const before = { program: treeCpu(programPid), chromium: usage(pids).cpuSeconds };
      await sleep(measureSeconds * 1000);
      return {
        program: { cpu: ((treeCpu(programPid) - before.program) / measureSeconds) * 100 },
        chromium: { cpu: ((usage(pids).cpuSeconds - before.chromium) / measureSeconds) * 100 },
      };
    };
    const both = await measure();
    await room.desk.evaluate("document.getAnimations().forEach((a) => a.pause()); true");
    const paused = (await measure()).program;
    return { ...both, paused };
  } finally {
    await room.stop();
  }
}

/**
 * A call of two that the program leaves: the CPU of its processes over 10 s once 35 s have passed since it left,
 * the main window still showing the server.
 */
async function afterCall(): Promise<number> {
  const { DesktopRoom, until } = await import("../lib/desktop-room.ts");
  const room = await DesktopRoom.start({});
  try {
    await room.joinSalaFromDesk();
    await room.joinSalaFromPage(room.biaPage);
    await until("the program to hear bia", async () => (await room.deskLevel()) > 0.01);
    await sleep(5000);
    await room.desk.evaluate(`document.querySelector('button[aria-label="Desconectar"]').click()`);
    await until("ana out of the room", async () => !(await room.stateOf("ana"))?.roomId);
    await sleep(35_000);
    const programPid = room.program.process.pid!;
    const before = treeCpu(programPid);
    await sleep(measureSeconds * 1000);
    return ((treeCpu(programPid) - before) / measureSeconds) * 100;
  } finally {
    await room.stop();
  }
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

type Row = { scene: string; program: Sample[]; chromium: Sample[]; extra?: string };

function print(rows: Row[]): void {
  const f = (v: number | undefined, digits = 1) =>
    v === undefined || Number.isNaN(v) ? "-" : v.toFixed(digits);
  const of = (samples: Sample[], key: keyof Sample) => {
    const values = samples.map((s) => s[key]).filter((v): v is number => v !== undefined);
    return values.length ? median(values) : undefined;
  };
  const ratio = (a?: number, b?: number) =>
    a === undefined || b === undefined || b === 0 ? "-" : (a / b).toFixed(2);
  console.log(
    `\nmedians of ${runs} paired run(s); load average ${loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
  console.log(
    [
      "scene",
      "fps prog",
      "fps chr",
      "frame ms prog",
      "frame ms chr",
      "ratio",
      "main thread ms/frame prog",
      "chr",
      "ratio",
      "CPU % prog",
      "CPU % chr",
      "ratio",
    ]
      .map((h, i) => (i === 0 ? h.padEnd(28) : h.padStart(i === 6 ? 27 : h === "ratio" ? 7 : 14)))
      .join(""),
  );
  for (const row of rows) {
    const [p, c] = [row.program, row.chromium];
    console.log(
      row.scene.padEnd(28) +
        f(of(p, "fps")).padStart(14) +
        f(of(c, "fps")).padStart(14) +
        f(of(p, "frameMs"), 2).padStart(14) +
        f(of(c, "frameMs"), 2).padStart(14) +
        ratio(of(p, "frameMs"), of(c, "frameMs")).padStart(7) +
        f(of(p, "mainMs"), 2).padStart(27) +
        f(of(c, "mainMs"), 2).padStart(14) +
        ratio(of(p, "mainMs"), of(c, "mainMs")).padStart(7) +
        f(of(p, "cpu")).padStart(14) +
        f(of(c, "cpu")).padStart(14) +
        ratio(of(p, "cpu"), of(c, "cpu")).padStart(7) +
        (row.extra ? `   ${row.extra}` : ""),
    );
  }
}

async function main(): Promise<void> {
  const wanted = process.argv.slice(2);
  const runs_ = (name: string) => wanted.length === 0 || wanted.includes(name);
  const rows: Row[] = [];
  const gallery = runs_("plaza") || runs_("fight") ? await serveGallery("game-gallery.html") : null;
  try {
    for (const scene of ["plaza", "fight"] as const) {
      if (!runs_(scene)) continue;
      const row: Row = {
        scene: scene === "plaza" ? "game plaza, 2 cats walking" : "game boss fight",
        program: [],
        chromium: [],
      };
      for (let i = 0; i < runs; i++) {
        // turns alternate, so both see the same machine
        const order = i % 2 ? (["chromium", "program"] as const) : (["program", "chromium"] as const);
        for (const side of order) {
          const sample =
            side === "program" ? await gameInProgram(gallery!, scene) : await gameInChromium(gallery!, scene);
          row[side].push(sample);
          console.log(
            `${scene} run ${i + 1} ${side}: ${JSON.stringify(sample)} (load ${loadavg()[0]!.toFixed(2)})`,
          );
        }
      }
      rows.push(row);
    }
  } finally {
    await gallery?.stop();
  }
  if (runs_("sign-in")) {
    const row: Row = { scene: "sign-in, decorations moving", program: [], chromium: [] };
    for (let i = 0; i < runs; i++) {
      const order = i % 2 ? (["chromium", "program"] as const) : (["program", "chromium"] as const);
      for (const side of order) {
        const sample = side === "program" ? await signInInProgram() : await signInInChromium();
        row[side].push(sample);
        console.log(
          `sign-in run ${i + 1} ${side}: ${JSON.stringify(sample)} (load ${loadavg()[0]!.toFixed(2)})`,
        );
      }
    }
    rows.push(row);
  }
  if (runs_("call")) {
    const row: Row = { scene: "call of two, both talking", program: [], chromium: [] };
    const paused: number[] = [];
    for (let i = 0; i < runs; i++) {
      const result = await call();
      row.program.push(result.program);
      row.chromium.push(result.chromium);
      paused.push(result.paused.cpu);
      console.log(`call run ${i + 1}: ${JSON.stringify(result)} (load ${loadavg()[0]!.toFixed(2)})`);
    }
    row.extra = `program with its page's animations paused: ${median(paused).toFixed(1)} %`;
    rows.push(row);
  }
  if (rows.length) print(rows);
  if (runs_("after-call")) {
    const rests: number[] = [];
    for (let i = 0; i < runs; i++) {
      rests.push(await afterCall());
      console.log(
        `after-call run ${i + 1}: ${rests.at(-1)!.toFixed(1)} % (load ${loadavg()[0]!.toFixed(2)})`,
      );
    }
    console.log(
      `after a call: program ${median(rests).toFixed(1)} % of a core at rest, 35 s after leaving ` +
        `(median of ${runs}, load ${loadavg()[0]!.toFixed(1)})`,
    );
  }
}

void main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
