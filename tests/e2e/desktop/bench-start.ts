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

async function measured(side: Side, home: string, selector: string): Promise<Start> {
  const side_ = await launch(side, home);
  try {
    const paintedAt = await side_.page.evaluate<number>(paintedProbe(selector));
    await sleep(10_000);
    const pids = [side_.child.pid!, ...descendants(side_.child.pid!).map((p) => p.pid)];
    return { ms: paintedAt - side_.at, rssMiB: usage(pids).rssBytes / 2 ** 20 };
  } finally {
    await side_.stop();
  }
}

/** Signs the program in once in that home and quits, or starts the floor there once. */
async function prime(side: Side, home: string): Promise<void> {
  const launched = await launch(side, home);
  const { page } = launched;
  try {
    if (side === program) {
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
async function engineFetchedBeforeJoin(home: string): Promise<{ engine: string[]; requests: number }> {
  const launched = await launch(program, home);
  const { page } = launched;
  try {
    await page.until(
      "the main layout",
      `!!document.querySelector(${JSON.stringify(program.signedIn)})`,
      60_000,
    );
    const urls: string[] = [];
    await page.send("Network.enable");
    page.on(
      "Network.requestWillBeSent",
      (params) => void urls.push((params as { request: { url: string } }).request.url),
    );
    await page.send("Page.reload");
    await page.until(
      "the main layout again",
      `!!document.querySelector(${JSON.stringify(program.signedIn)})`,
      60_000,
    );
    await sleep(10_000);
    // The voice engine's chunk, and the room library's beside it.
    const engine = urls.filter((url) => /\/assets\/(engine-calls|device-list|livekit)[^/]*\.js$/.test(url));
    return { engine, requests: urls.length };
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
    const results = {
      fresh: { program: [] as Start[], floor: [] as Start[] },
      signedIn: { program: [] as Start[], floor: [] as Start[] },
    };
    const loads: number[] = [];
    for (let i = 0; i < runs; i++) {
      for (const side of i % 2 ? [floor, program] : [program, floor]) {
        const name = side === program ? "program" : "floor";
        results.fresh[name].push(await measured(side, home(), side.fresh));
        const primed = home();
        await prime(side, primed);
        results.signedIn[name].push(await measured(side, primed, side.signedIn));
        loads.push(loadavg()[0]);
        console.log(
          `run ${i + 1} ${name}: fresh ${results.fresh[name].at(-1)!.ms.toFixed(0)} ms, signed in ` +
            `${results.signedIn[name].at(-1)!.ms.toFixed(0)} ms (load ${loadavg()[0].toFixed(1)})`,
        );
      }
    }
    const load = median(loads).toFixed(1);
    for (const [kind, label] of [
      ["fresh", "start fresh"],
      ["signedIn", "start signed-in"],
    ] as const) {
      const p = median(results[kind].program.map((r) => r.ms));
      const f = median(results[kind].floor.map((r) => r.ms));
      const rssP = median(results[kind].program.map((r) => r.rssMiB));
      const rssF = median(results[kind].floor.map((r) => r.rssMiB));
      console.log(
        `${label}: ${p.toFixed(0)} ms, floor ${f.toFixed(0)} ms, ratio ${(p / f).toFixed(2)} ` +
          `(RSS ${rssP.toFixed(0)} MiB, floor ${rssF.toFixed(0)} MiB, +${(rssP - rssF).toFixed(0)}; ` +
          `medians of ${runs}, load ${load})`,
      );
    }
    const primed = home();
    await prime(program, primed);
    const fetched = await engineFetchedBeforeJoin(primed);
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
