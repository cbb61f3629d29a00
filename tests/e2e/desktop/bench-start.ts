// Benchmark, not a test: the desktop program's start beside the floor (a bare web-engine window on the program's
// graphics path), both started by exec on a display of their own and measured to their first screen on the display
// (the engine's first contentful paint). Fresh: a new home, the sign-in screen. Signed in: a home where the program
// was signed in and quit once (the floor was started once there too, so both find their caches warm), the main
// layout. Then, in the signed-in program, the page is loaded again with DevTools' Network domain on, to tell
// whether the voice engine is fetched before any join. Prints the medians of BENCH_RUNS (3) interleaved runs, with
// the RSS of each side's processes 10 s after the paint and the load average.
// Run after a build: service/node_modules/.bin/tsx tests/e2e/desktop/bench-start.ts
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { CdpPage, listPages } from "../lib/cdp.ts";
import { signInOnDesktop } from "../lib/desktop.ts";
import { startDisplay, stopProcess } from "../lib/display.ts";
import { freePort, waitFor } from "../lib/ports.ts";
import { startOnBuiltPort } from "../lib/built-service.ts";
import { buildDir, murvelaBinary } from "../lib/paths.ts";
import { descendants, usage } from "../lib/processes.ts";
import type { LocalService } from "../../../web/core/testing/local-service.ts";

const runs = Number(process.env.BENCH_RUNS ?? 3);
const floorBinary = join(buildDir, "murvela_bench_floor");
const person = { email: "ana@t", password: "senha-de-teste-1", username: "ana" };
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
// Each side keeps its secrets in a keyring of the home it is given, so a second start there finds the first's.
const keyringLauncher = (binary: string) => [
  "dbus-run-session",
  "--",
  "sh",
  "-c",
  'mkdir -p -m 700 "$XDG_RUNTIME_DIR" && printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"',
  "sh",
  binary,
];

// Resolves with the wall-clock time the element reaches the display: the frame after it appears, or the first
// contentful paint when that comes later.
const paintedProbe = (selector: string) => `new Promise((resolve) => {
  const done = (at) => resolve(performance.timeOrigin + at);
  const presented = (frameAt) => {
    const entry = () => performance.getEntriesByName("first-contentful-paint")[0];
    if (entry()) return done(Math.max(frameAt, entry().startTime));
    const fallback = setTimeout(() => done(frameAt), 10000);
    new PerformanceObserver((list, observer) => {
      if (!entry()) return;
      observer.disconnect();
      clearTimeout(fallback);
      done(Math.max(frameAt, entry().startTime));
    }).observe({ type: "paint", buffered: true });
  };
  const painted = () => requestAnimationFrame(presented);
  if (document.querySelector(${JSON.stringify(selector)})) return painted();
  const observer = new MutationObserver(() => {
    if (!document.querySelector(${JSON.stringify(selector)})) return;
    observer.disconnect();
    painted();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true });
})`;

interface Side {
  binary: string;
  page: RegExp;
  fresh: string;
  signedIn: string;
}
const program: Side = {
  binary: murvelaBinary,
  page: /^murvela:\/\/app\/(index\.html)?$/,
  fresh: ".m2-card",
  signedIn: 'nav[aria-label="Navegação"]',
};
const floor: Side = {
  binary: floorBinary,
  page: /^floor:\/\/app\/(index\.html)?$/,
  fresh: "#floor",
  signedIn: "#floor",
};

interface Start {
  ms: number;
  /** CPU time of the page's renderer up to the paint: what a loaded machine stretches least. */
  rendererCpuMs: number;
  rssMiB: number;
}

async function launch(
  side: Side,
  home: string,
): Promise<{ child: ChildProcess; page: CdpPage; at: number; stop(): Promise<void> }> {
  const display = await startDisplay();
  const port = await freePort();
  const [command, ...args] = keyringLauncher(side.binary);
  const at = Date.now();
  const child = spawn(command, args, {
    env: {
      ...display.env,
      HOME: home,
      XDG_RUNTIME_DIR: join(home, "run"),
      XDG_CONFIG_HOME: join(home, ".config"),
      XDG_DATA_HOME: join(home, ".local", "share"),
      XDG_CACHE_HOME: join(home, ".cache"),
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    },
    stdio: "ignore",
  });
  const target = await waitFor(
    "the window's page",
    async () => (await listPages(port).catch(() => [])).find((t) => side.page.test(t.url)),
    120_000,
  );
  const page = await CdpPage.connect(target);
  return {
    child,
    page,
    at,
    async stop() {
      page.close();
      // A clean quit writes the web profile's storage out: the next start in that home reads it.
      await stopProcess(child, 30_000);
      await display.stop();
    },
  };
}

/** The probe's answer; a page still committing its first document loses the probe with it, and gets it again. */
async function paintedAtOf(page: CdpPage, selector: string): Promise<number> {
  for (const deadline = Date.now() + 60_000; ; await sleep(50)) {
    try {
      return await page.evaluate<number>(paintedProbe(selector));
    } catch (error) {
      if (Date.now() > deadline || !/context was destroyed|Cannot find context/.test(String(error)))
        throw error;
    }
  }
}

async function measured(side: Side, home: string, selector: string): Promise<Start> {
  const side_ = await launch(side, home);
  try {
    const paintedAt = await paintedAtOf(side_.page, selector);
    await side_.page.send("Performance.enable");
    const { metrics } = await side_.page.send<{ metrics: { name: string; value: number }[] }>(
      "Performance.getMetrics",
    );
    const rendererCpuMs = (metrics.find((m) => m.name === "ProcessTime")?.value ?? NaN) * 1000;
    await sleep(10_000);
    const pids = [side_.child.pid!, ...descendants(side_.child.pid!).map((p) => p.pid)];
    return { ms: paintedAt - side_.at, rendererCpuMs, rssMiB: usage(pids).rssBytes / 2 ** 20 };
  } finally {
    await side_.stop();
  }
}

/** Signs the program in once in that home and quits, or starts the floor there once. */
async function prime(side: Side, home: string): Promise<void> {
  const launched = await launch(side, home);
  const { page } = launched;
  try {
    if (side !== floor) {
      await signInOnDesktop(page, person);
      await page.until(
        "the main layout",
        `!!document.querySelector(${JSON.stringify(program.signedIn)})`,
        60_000,
      );
      // The token goes to the keyring after the sign-in answer.
      await sleep(2000);
    } else await page.until("the floor", `!!document.querySelector("#floor")`, 60_000);
  } finally {
    await launched.stop();
  }
}

/** The program's page loaded again, signed in, with the Network domain on from before the load. */
/**
 * The program's page loaded again, signed in, with the Network domain on from before the load: what it fetched, and
 * when (ms from the load's first request) the requests of the signed-in start went out and were answered, and the
 * main layout was painted.
 */
async function signedInLoad(home: string): Promise<{ engine: string[]; requests: number; timeline: string }> {
  const launched = await launch(program, home);
  const { page } = launched;
  try {
    await page.until(
      "the main layout",
      `!!document.querySelector(${JSON.stringify(program.signedIn)})`,
      60_000,
    );
    const sent = new Map<string, { url: string; at: number; done?: number }>();
    await page.send("Network.enable");
    page.on("Network.requestWillBeSent", (params) => {
      const { requestId, request, timestamp } = params as {
        requestId: string;
        request: { url: string };
        timestamp: number;
      };
      if (!sent.has(requestId)) sent.set(requestId, { url: request.url, at: timestamp * 1000 });
    });
    page.on("Network.loadingFinished", (params) => {
      const { requestId, timestamp } = params as { requestId: string; timestamp: number };
      const entry = sent.get(requestId);
      if (entry) entry.done = timestamp * 1000;
    });
    await page.send("Performance.enable");
    const metrics = async () =>
      new Map(
        (
          await page.send<{ metrics: { name: string; value: number }[] }>("Performance.getMetrics")
        ).metrics.map((m) => [m.name, m.value]),
      );
    const before = await metrics();
    await page.send("Page.reload");
    const paintedAt = await paintedAtOf(page, program.signedIn);
    const after = await metrics();
    // The renderer's own account of the load up to the paint, in ms.
    const spent = ["TaskDuration", "ScriptDuration", "RecalcStyleDuration", "LayoutDuration"]
      .map((name) => `${name} ${(((after.get(name) ?? 0) - (before.get(name) ?? 0)) * 1000).toFixed(0)}`)
      .join(", ");
    await sleep(10_000);
    const all = [...sent.values()];
    const engine = all
      .map((r) => r.url)
      .filter((url) => /\/assets\/(engine-calls|device-list|livekit)[^/]*\.js$/.test(url));
    // The Network domain's clock is monotonic, the probe's the wall clock: both meet at the first request.
    const first = Math.min(...all.map((r) => r.at));
    const step = (name: string, pattern: RegExp) => {
      const r = all.find((x) => pattern.test(x.url));
      return r
        ? `${name} ${(r.at - first).toFixed(0)}–${r.done === undefined ? "?" : (r.done - first).toFixed(0)}`
        : `${name} -`;
    };
    const navigation = await page.evaluate<number>("performance.timeOrigin");
    const timeline = [
      step("page", /\/app\/(index\.html)?$/),
      step("main script", /\/assets\/index-[^/]*\.js$/),
      step("/me/access", /\/me\/access$/),
      step("/bootstrap", /\/bootstrap$/),
      step("signed-in views", /\/assets\/signed-in-[^/]*\.js$/),
      `layout painted ${(paintedAt - navigation).toFixed(0)} ms after navigation`,
      `the renderer up to it: ${spent}`,
    ].join(", ");
    return { engine, requests: all.length, timeline };
  } finally {
    await launched.stop();
  }
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function main(): Promise<void> {
  const service: LocalService = await startOnBuiltPort();
  const homes: string[] = [];
  const home = () => {
    const dir = mkdtempSync(join(tmpdir(), "murvela-bench-start-"));
    homes.push(dir);
    return dir;
  };
  try {
    const seeded = await service.call("POST", "/test/seed", {
      users: [person],
      servers: [{ name: "Clube", owner: "ana" }],
    });
    if (seeded.status !== 200) throw new Error(`seeding failed: ${seeded.status}`);
    // BENCH_COMPARE: another build's program measured in the same runs, taking its turn beside the two.
    const compare: Side | null = process.env.BENCH_COMPARE
      ? { ...program, binary: process.env.BENCH_COMPARE }
      : null;
    const sides = new Map<string, Side>([
      ["program", program],
      ["floor", floor],
      ...(compare ? ([["compared", compare]] as const) : []),
    ]);
    const results = {
      fresh: new Map([...sides.keys()].map((name) => [name, [] as Start[]])),
      signedIn: new Map([...sides.keys()].map((name) => [name, [] as Start[]])),
    };
    const loads: number[] = [];
    for (let i = 0; i < runs; i++) {
      // Turns rotate, so every side sees the same machine.
      const names = [...sides.keys()];
      const order = [...names.slice(i % names.length), ...names.slice(0, i % names.length)];
      for (const name of order) {
        const side = sides.get(name)!;
        const fresh = await measured(side, home(), side.fresh);
        const primed = home();
        await prime(side, primed);
        const signedIn = await measured(side, primed, side.signedIn);
        results.fresh.get(name)!.push(fresh);
        results.signedIn.get(name)!.push(signedIn);
        loads.push(loadavg()[0]);
        console.log(
          `run ${i + 1} ${name}: fresh ${fresh.ms.toFixed(0)} ms (renderer ${fresh.rendererCpuMs.toFixed(0)}), ` +
            `signed in ${signedIn.ms.toFixed(0)} ms (renderer ${signedIn.rendererCpuMs.toFixed(0)}) ` +
            `(load ${loadavg()[0].toFixed(1)})`,
        );
      }
    }
    const load = median(loads).toFixed(1);
    for (const [kind, label] of [
      ["fresh", "start fresh"],
      ["signedIn", "start signed-in"],
    ] as const) {
      const of = (name: string, key: keyof Start) => median(results[kind].get(name)!.map((r) => r[key]));
      const f = of("floor", "ms");
      for (const name of ["program", ...(compare ? ["compared"] : [])]) {
        const p = of(name, "ms");
        console.log(
          `${label}${name === "program" ? "" : ` (${compare!.binary})`}: ${p.toFixed(0)} ms, floor ${f.toFixed(0)} ms, ` +
            `ratio ${(p / f).toFixed(2)} (renderer CPU to the paint ${of(name, "rendererCpuMs").toFixed(0)} ms, ` +
            `floor ${of("floor", "rendererCpuMs").toFixed(0)}; RSS ${of(name, "rssMiB").toFixed(0)} MiB, floor ` +
            `${of("floor", "rssMiB").toFixed(0)} MiB; medians of ${runs}, load ${load})`,
        );
      }
    }
    const primed = home();
    await prime(program, primed);
    const fetched = await signedInLoad(primed);
    console.log(`signed-in load, ms from its first request (asked–answered): ${fetched.timeline}`);
    console.log(
      `voice engine fetched before the first join: ${fetched.engine.length ? `yes (${fetched.engine.join(", ")})` : "no"} ` +
        `(${fetched.requests} requests seen by the Network domain over a signed-in load and 10 s after)`,
    );
  } finally {
    await service.stop();
    for (const dir of homes) rmSync(dir, { recursive: true, force: true });
  }
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
