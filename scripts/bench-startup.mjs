// The measuring half of scripts/bench-startup. Each run gets a fresh Xvfb screen with a window manager and a fresh
// HOME, so no run profits from an earlier one's web-view cache. The program and the floor (a bare web-engine window
// on a custom scheme, the least any program on this engine can cost) take turns, so both see the same machine.
import { spawn } from "node:child_process";
import {
  mkdtempSync,
  mkdirSync,
  readFileSync,
  readdirSync,
  rmSync,
} from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(
  new URL("../tests/e2e/package.json", import.meta.url),
);
const WebSocket = require("ws");

const runs = Number(process.env.BENCH_RUNS ?? 5);
const idleMs = 10_000;
// The page's decorations rest once nobody has touched the window for 30 s; the second idle figure is taken then.
const leftAloneMs = 32_000;
const build =
  process.env.BENCH_BUILD ?? new URL("../build", import.meta.url).pathname;
const subjects = {
  program: {
    binary: process.env.BENCH_PROGRAM ?? `${build}/murvela`,
    // the sign-in card, or the main window's shell when a session is restored
    ready: ".m2-card, .m2-titlebar",
  },
  floor: { binary: `${build}/murvela_bench_floor`, ready: "#floor" },
};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function startXvfb() {
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
    {
      stdio: ["ignore", "ignore", "ignore", "pipe"],
    },
  );
  const number = await new Promise((resolve) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
  });
  return { xvfb, display: `:${number}` };
}

// Waits for the probe's answer, then reads the CPU time of the page's renderer: unlike the wall clock it barely
// grows on a loaded machine, so it shows what the page itself spends up to that paint.
async function paintAndCost(wsUrl, expression) {
  const socket = new WebSocket(wsUrl);
  await new Promise(
    (resolve, reject) => (
      socket.once("open", resolve),
      socket.once("error", reject)
    ),
  );
  const pending = new Map();
  socket.on("message", (data) => {
    const message = JSON.parse(String(data));
    pending.get(message.id)?.(message);
  });
  let id = 0;
  const call = (method, params = {}) =>
    new Promise((resolve) => {
      pending.set(++id, resolve);
      socket.send(JSON.stringify({ id, method, params }));
    });
  try {
    const answer = await call("Runtime.evaluate", {
      expression,
      returnByValue: true,
      awaitPromise: true,
    });
    const painted = answer.result?.result?.value;
    if (painted === undefined) return undefined;
    await call("Performance.enable");
    const metrics =
      (await call("Performance.getMetrics")).result?.metrics ?? [];
    const cpu = metrics.find((m) => m.name === "ProcessTime")?.value;
    return { ...painted, rendererCpuMs: cpu === undefined ? NaN : cpu * 1000 };
  } finally {
    socket.close();
  }
}

// The process and every process below it, by parent links in /proc.
function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(
        Number(name),
        Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]),
      );
    } catch {}
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++)
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree;
}

// user + system CPU of the processes, in seconds
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {}
  }
  return ticks / 100;
}

function memoryKiB(pids) {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0);
    } catch {}
  }
  return { rss, pss };
}

// Resolves with the wall-clock time the element reaches the display, and that time from navigation start. The
// frame that draws it starts at the animation frame after it appears and is on the display at the first
// contentful paint, which the engine stamps when the frame is presented: the later of the two, as some text may
// have been painted before the element came.
const paintedProbe = (selector) => `new Promise((resolve) => {
  const done = (at) => resolve({ at: performance.timeOrigin + at, sinceNavigation: at });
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

async function oneRun(subject) {
  const home = mkdtempSync(join(tmpdir(), "murvela-bench-"));
  mkdirSync(join(home, "run"), { mode: 0o700 });
  const { xvfb, display } = await startXvfb();
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_RUNTIME_DIR: join(home, "run"),
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
  };
  const wm = spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" });
  await sleep(300);
  const port = await freePort();
  const startedAt = Date.now();
  const program = spawn(subject.binary, [], {
    env: { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
    stdio: "ignore",
  });
  try {
    let painted;
    for (
      const deadline = Date.now() + 60_000;
      Date.now() < deadline && painted === undefined;
      await sleep(10)
    ) {
      try {
        const targets = await (
          await fetch(`http://127.0.0.1:${port}/json`)
        ).json();
        // the main window's page, never a companion's
        const page = targets.find(
          (t) =>
            t.type === "page" &&
            /^(murvela|floor):\/\/app\/(index\.html)?$/.test(t.url),
        );
        if (!page) continue;
        painted = await paintAndCost(
          page.webSocketDebuggerUrl,
          paintedProbe(subject.ready),
        );
      } catch {}
    }
    if (painted === undefined)
      throw new Error(`${subject.binary} never painted its first screen`);
    const idleFrom = Date.now() + 2000;
    const idleCpuFrom = async (at) => {
      await sleep(at - Date.now());
      const before = cpuSeconds(processTree(program.pid));
      await sleep(idleMs);
      return cpuSeconds(processTree(program.pid)) - before;
    };
    const idleCpu = await idleCpuFrom(idleFrom);
    const tree = processTree(program.pid);
    const memory = memoryKiB(tree);
    const leftAloneCpu = await idleCpuFrom(idleFrom + leftAloneMs);
    return {
      paintMs: painted.at - startedAt,
      navigationMs: painted.sinceNavigation,
      rendererCpuMs: painted.rendererCpuMs,
      idleCpu,
      leftAloneCpu,
      ...memory,
    };
  } finally {
    program.kill("SIGTERM");
    await new Promise((resolve) =>
      program.exitCode !== null || program.signalCode !== null
        ? resolve()
        : program.once("exit", resolve),
    );
    wm.kill();
    xvfb.kill();
    rmSync(home, { recursive: true, force: true });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const describe = (r) =>
  `exec to first screen ${r.paintMs.toFixed(0)} ms (navigation ${r.navigationMs.toFixed(0)} ms, ` +
  `renderer CPU ${r.rendererCpuMs.toFixed(0)} ms), ` +
  `RSS ${(r.rss / 1024).toFixed(1)} MiB, PSS ${(r.pss / 1024).toFixed(1)} MiB, CPU just after ${r.idleCpu.toFixed(2)} s, ` +
  `left alone ${r.leftAloneCpu.toFixed(2)} s`;

const results = { program: [], floor: [] };
for (let i = 0; i < runs; i++) {
  for (const name of i % 2 ? ["floor", "program"] : ["program", "floor"]) {
    const result = await oneRun(subjects[name]);
    results[name].push(result);
    console.log(`run ${i + 1} ${name.padEnd(7)}: ${describe(result)}`);
  }
}

const rows = [
  ["exec -> first screen painted (ms)", "paintMs", (v) => v.toFixed(0)],
  ["navigation start -> that paint (ms)", "navigationMs", (v) => v.toFixed(0)],
  ["renderer CPU to that paint (ms)", "rendererCpuMs", (v) => v.toFixed(0)],
  [
    "RSS of the whole tree after idle (MiB)",
    "rss",
    (v) => (v / 1024).toFixed(1),
  ],
  [
    "PSS of the whole tree after idle (MiB)",
    "pss",
    (v) => (v / 1024).toFixed(1),
  ],
  [
    `CPU per ${idleMs / 1000} s just after, decorations moving (s)`,
    "idleCpu",
    (v) => v.toFixed(2),
  ],
  [
    `idle CPU per ${idleMs / 1000} s, left alone ${leftAloneMs / 1000} s (s)`,
    "leftAloneCpu",
    (v) => v.toFixed(2),
  ],
];
console.log(`\nmedians of ${runs} interleaved runs`);
console.log(
  `${"measure".padEnd(50)}${"program".padStart(10)}${"floor".padStart(10)}${"ratio".padStart(8)}`,
);
for (const [label, key, format] of rows) {
  const program = median(results.program.map((r) => r[key]));
  const floor = median(results.floor.map((r) => r[key]));
  const ratio = floor > 0 ? (program / floor).toFixed(2) : "-";
  console.log(
    `${label.padEnd(50)}${format(program).padStart(10)}${format(floor).padStart(10)}${ratio.padStart(8)}`,
  );
}
