// Benchmark, not a test: the desktop program's own engine on the software path beside Debian's chromium (no GPU,
// a window on the same Xvfb screen), the same page in the same run, the two taking turns. Scenes: the app's real
// game screen (signed in, the game entered) in the plaza and in the training arena's boss fight, the own cat walking
// to and fro; the sign-in screen while the season's decorations move (10 s after a pointer move); and a call of two
// (the program against a chromium page, media through the local media server in a network namespace).
// Prints per game scene the CPU of all of each side's processes per frame the page drew, the frames a second and the
// threads that took most; per other scene the CPU of each side as a share of one core, and program ÷ chromium.
// Run: service/node_modules/.bin/tsx tests/e2e/desktop/bench-no-gpu.ts [plaza|fight|sign-in|call|after-call]…
// MURVELA_BUILD_DIR picks another build's program; BENCH_RUNS the number of paired runs (default 2); BENCH_LAYERS
// prints each side's composited layers on the game screen, how often each was painted in 3 s and why it is a layer;
// BENCH_SHOTS a folder where each side's game screen is saved as a PNG once entered.
import "../lib/script-env.ts";
import { loadavg } from "node:os";
import { openChromium, openProgram } from "../lib/bench-sides.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { startDisplay } from "../lib/display.ts";
import {
  layerDump,
  measureGameScreen,
  openGameScreen,
  type GameScreenSample,
  type Side,
} from "../lib/game-screen-bench.ts";
import { webDist } from "../lib/paths.ts";
import { descendants, threadCpuSeconds, usage } from "../lib/processes.ts";
import { serveStatic } from "../lib/static-server.ts";

const runs = Number(process.env.BENCH_RUNS ?? 2);
const measureSeconds = 10;
const load = () => loadavg()[0]!.toFixed(1);
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** CPU seconds of a process and everything below it. */
const treeCpu = (pid: number) => usage([pid, ...descendants(pid).map((p) => p.pid)]).cpuSeconds;

interface Sample {
  /** Share of one core, in per cent. */
  cpu: number;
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
  // chromium's page is a window on the same display, as the program's is; the season is off on both
  const room = await DesktopRoom.start({}, { headedPages: true });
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
  const cpu = (samples: Sample[]) => median(samples.map((s) => s.cpu));
  console.log(
    `\nmedians of ${runs} paired run(s); load average ${loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
  console.log(
    ["scene".padEnd(28), "CPU % prog".padStart(14), "CPU % chr".padStart(14), "ratio".padStart(7)].join(""),
  );
  for (const row of rows) {
    const [p, c] = [cpu(row.program), cpu(row.chromium)];
    console.log(
      row.scene.padEnd(28) +
        p.toFixed(1).padStart(14) +
        c.toFixed(1).padStart(14) +
        (c ? (p / c).toFixed(2) : "-").padStart(7) +
        (row.extra ? `   ${row.extra}` : ""),
    );
  }
}

async function main(): Promise<void> {
  const wanted = process.argv.slice(2);
  const runs_ = (name: string) => wanted.length === 0 || wanted.includes(name);
  const rows: Row[] = [];
  for (const scene of ["plaza", "fight"] as const) {
    if (!runs_(scene)) continue;
    const samples: Record<Side, GameScreenSample[]> = { program: [], chromium: [] };
    for (let i = 0; i < runs; i++) {
      // turns alternate, so both see the same machine
      const order = i % 2 ? (["chromium", "program"] as const) : (["program", "chromium"] as const);
      for (const side of order) {
        const screen = await openGameScreen(side, scene);
        try {
          const sample = await measureGameScreen(screen, measureSeconds);
          samples[side].push(sample);
          console.log(`${scene} run ${i + 1} ${side}: ${JSON.stringify(sample)} (load ${load()})`);
          if (process.env.BENCH_LAYERS && i === 0)
            console.log(`${side}'s layers:\n  ${(await layerDump(screen, 3)).join("\n  ")}`);
        } finally {
          await screen.stop();
        }
      }
    }
    const of = (side: Side, key: "cpuPerFrameMs" | "fps") => median(samples[side].map((s) => s[key]));
    console.log(
      `game screen ${scene}: cpu per frame ${of("program", "cpuPerFrameMs").toFixed(2)} ms, ` +
        `chromium ${of("chromium", "cpuPerFrameMs").toFixed(2)} ms, ` +
        `ratio ${(of("program", "cpuPerFrameMs") / of("chromium", "cpuPerFrameMs")).toFixed(2)}, ` +
        `fps ${of("program", "fps").toFixed(0)} / ${of("chromium", "fps").toFixed(0)} ` +
        `(median of ${runs}, load ${load()})`,
    );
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
    console.log(
      `call 2: program ${median(row.program.map((s) => s.cpu)).toFixed(1)} %, ` +
        `chromium ${median(row.chromium.map((s) => s.cpu)).toFixed(1)} % (median of ${runs}, load ${load()})`,
    );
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
