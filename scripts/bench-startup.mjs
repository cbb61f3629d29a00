// The measuring half of scripts/bench-startup. Each run gets a fresh Xvfb screen with a window manager and a fresh
// HOME, so no run profits from an earlier one's web-view cache.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";

const require = createRequire(new URL("../tests/e2e/package.json", import.meta.url));
const WebSocket = require("ws");

const runs = Number(process.env.BENCH_RUNS ?? 5);
const idleMs = 10_000;
const binary = new URL("../build/murvela", import.meta.url).pathname;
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
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const number = await new Promise((resolve) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
  });
  return { xvfb, display: `:${number}` };
}

async function evaluate(wsUrl, expression) {
  const socket = new WebSocket(wsUrl);
  await new Promise((resolve, reject) => (socket.once("open", resolve), socket.once("error", reject)));
  const answer = await new Promise((resolve) => {
    socket.on("message", (data) => resolve(JSON.parse(String(data))));
    socket.send(JSON.stringify({ id: 1, method: "Runtime.evaluate", params: { expression, returnByValue: true } }));
  });
  socket.close();
  return answer.result?.result?.value;
}

// The process and every process below it, by parent links in /proc.
function processTree(root) {
  const parents = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const tree = [root];
  for (let i = 0; i < tree.length; i++) for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  return tree;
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

async function oneRun() {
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
  const program = spawn(binary, [], {
    env: { ...env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
    stdio: "ignore",
  });
  try {
    let paintAt;
    for (const deadline = Date.now() + 30_000; Date.now() < deadline && paintAt === undefined; await sleep(25)) {
      try {
        const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
        const page = targets.find((t) => t.type === "page" && t.url.startsWith("murvela://"));
        if (!page) continue;
        paintAt = await evaluate(
          page.webSocketDebuggerUrl,
          `(() => { const p = performance.getEntriesByType("paint").find((e) => e.name === "first-contentful-paint")
             ?? performance.getEntriesByType("paint")[0]; return p ? performance.timeOrigin + p.startTime : undefined; })()`,
        );
      } catch {}
    }
    if (paintAt === undefined) throw new Error("the main window never painted");
    await sleep(idleMs);
    return { paintMs: paintAt - startedAt, ...memoryKiB(processTree(program.pid)) };
  } finally {
    program.kill("SIGTERM");
    await new Promise((resolve) => (program.exitCode !== null ? resolve() : program.once("exit", resolve)));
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

const results = [];
for (let i = 0; i < runs; i++) {
  const result = await oneRun();
  results.push(result);
  console.log(
    `run ${i + 1}: first paint ${result.paintMs.toFixed(0)} ms, RSS ${(result.rss / 1024).toFixed(1)} MiB, ` +
      `PSS ${(result.pss / 1024).toFixed(1)} MiB`,
  );
}
console.log(
  `median of ${runs} runs: exec to first paint ${median(results.map((r) => r.paintMs)).toFixed(0)} ms; ` +
    `process tree after ${idleMs / 1000} s idle: RSS ${(median(results.map((r) => r.rss)) / 1024).toFixed(1)} MiB ` +
    `(PSS ${(median(results.map((r) => r.pss)) / 1024).toFixed(1)} MiB)`,
);
