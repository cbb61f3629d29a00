import { spawn, spawnSync, type ChildProcess } from "node:child_process";
import { chmod, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { once } from "node:events";
import { createConnection, createServer, type AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CdpPage, listPages } from "../lib/cdp.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { freePort, kFirstPageMs, waitFor } from "../lib/ports.ts";
import { kBuiltServicePort, lockBuiltPort } from "../lib/built-service.ts";
import { artifactsDir, repoRoot } from "../lib/paths.ts";
import { Probe } from "../lib/probe.ts";

/** True when nothing listens on the port. */
const portFree = (port: number) =>
  new Promise<true | undefined>((resolve) => {
    const socket = createConnection(port, "127.0.0.1");
    socket.once("connect", () => (socket.destroy(), resolve(undefined)));
    socket.once("error", () => resolve(true));
  });

/** Ends the script and everything it started, and waits until they have gone; a program that ignores the request is killed. */
async function endGroup(child: ChildProcess): Promise<void> {
  const exited = new Promise<void>((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) resolve();
    else child.once("exit", () => resolve());
  });
  const signal = (name: NodeJS.Signals) => {
    try {
      process.kill(-child.pid!, name);
    } catch {
      // the group has gone already
    }
  };
  signal("SIGTERM");
  await waitFor("the script's processes to end", () => groupGone(child.pid!), kFirstPageMs).catch(() => {
    signal("SIGKILL");
  });
  await exited;
}

/** True once no process of the group is left. */
const groupGone = (pgid: number) => {
  try {
    process.kill(-pgid, 0);
    return Promise.resolve(undefined);
  } catch {
    return Promise.resolve(true as const);
  }
};

/** Runs a script as a group of its own and returns what it wrote to stderr; if it has not ended in time, the group is ended. */
async function runToEnd(script: string, env: NodeJS.ProcessEnv): Promise<string> {
  const child = spawn(script, { env, detached: true, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  let closed = false;
  child.stderr!.setEncoding("utf8").on("data", (chunk: string) => (stderr += chunk));
  // "close" comes once its output has all been read, too.
  child.once("close", () => (closed = true));
  try {
    await waitFor("the script to end", async () => (closed ? true : undefined), kFirstPageMs);
  } finally {
    await endGroup(child);
  }
  return stderr;
}

/** Every process below the given one, with its command name, from /proc. */
async function descendants(root: number): Promise<Map<number, string>> {
  const parents = new Map<number, { ppid: number; name: string }>();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => "");
    // pid (name) state ppid …; the name may hold spaces and parentheses
    const close = stat.lastIndexOf(")");
    if (close < 0) continue;
    const ppid = Number(stat.slice(close + 2).split(" ")[1]);
    parents.set(Number(entry), { ppid, name: stat.slice(stat.indexOf("(") + 1, close) });
  }
  const found = new Map<number, string>();
  let frontier = [root];
  while (frontier.length) {
    const next: number[] = [];
    for (const [pid, { ppid, name }] of parents)
      if (frontier.includes(ppid) && !found.has(pid)) {
        found.set(pid, name);
        next.push(pid);
      }
    frontier = next;
  }
  return found;
}

/** True once the process has ended (an unreaped one counts as ended). */
async function ended(pid: number): Promise<boolean> {
  const stat = await readFile(`/proc/${pid}/stat`, "utf8").catch(() => null);
  return stat === null || stat.slice(stat.lastIndexOf(")") + 2).startsWith("Z");
}

interface ScriptRun {
  child: ChildProcess;
  page: CdpPage;
  stop(): Promise<void>;
}

/** Runs scripts/run (already built) until its program's main page is up, on this run's own ports and data. */
async function startRun(): Promise<ScriptRun> {
  const debugPort = await freePort();
  // The program is a development build: it talks to the local service on the port it was built for, which
  // this suite holds while the script's service uses it.
  const releasePort = await lockBuiltPort();
  await waitFor(
    "the service's port to be free (another program may hold it a while)",
    () => portFree(kBuiltServicePort),
    kFirstPageMs * 2,
  );
  const env: NodeJS.ProcessEnv = {
    ...display.env,
    MURVELA_RUN_PREBUILT: "1",
    // Ports and data of this run's own, away from another run's and from the checkout's service/.data.
    MURVELA_MEDIA_PORT: String(await freePort()),
    MURVELA_SERVICE_DATA: join(display.home, "service-data"),
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`,
  };
  const child = spawn(join(repoRoot, "scripts", "run"), { env, detached: true, stdio: "ignore" });
  const started = new Set<number>();
  const stop = async () => {
    for (const pid of (await descendants(child.pid!)).keys()) started.add(pid);
    await endGroup(child);
    // What the script started runs in groups of its own: none may outlive a test that failed half-way.
    for (const pid of started) if (!(await ended(pid))) process.kill(pid, "SIGKILL");
    await releasePort();
  };
  try {
    await waitFor(
      "the local service",
      async () => ((await fetch(`http://127.0.0.1:${kBuiltServicePort}/health`)).ok ? true : undefined),
      kFirstPageMs,
    );
    const target = await waitFor(
      "the main page",
      async () => (await listPages(debugPort)).find((t) => t.url.startsWith("murvela://app/")),
      kFirstPageMs,
    );
    return { child, page: await CdpPage.connect(target), stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

let display: Display;
beforeAll(async () => {
  display = await startDisplay();
});
afterAll(async () => {
  await display?.stop();
});

describe("scripts/run", () => {
  it("refuses in one line when there is no display", () => {
    const env: NodeJS.ProcessEnv = { ...process.env, MURVELA_RUN_PREBUILT: "1" };
    delete env.DISPLAY;
    const result = spawnSync(join(repoRoot, "scripts", "run"), { env, encoding: "utf8" });
    expect(result.status).not.toBe(0);
    expect(result.stderr.trim().split("\n")).toHaveLength(1);
    expect(result.stderr).toContain("no display");
  });

  it("refuses in one line when another program holds the service's port, and starts nothing", async () => {
    const holder = createServer().listen(0, "127.0.0.1");
    await once(holder, "listening");
    const port = (holder.address() as AddressInfo).port;
    try {
      const env = { ...display.env, MURVELA_RUN_PREBUILT: "1", MURVELA_SERVICE_PORT: String(port) };
      const stderr = await runToEnd(join(repoRoot, "scripts", "run"), env);
      expect(stderr.trim().split("\n")).toEqual([
        `scripts/run: port ${port} is taken by another program; the local service needs it`,
      ]);
    } finally {
      holder.close();
    }
  });

  it("sets up only what running needs: the front end and the program, no test programs", async () => {
    // Stand-ins for the build tools note how they were called; the service's start then fails, which ends the run.
    // The service's stand-in lives a moment, as a real start would, while the script is already waiting for it.
    const tools = await mkdtemp(join(tmpdir(), "murvela-run-tools-"));
    const calls = join(tools, "calls");
    try {
      for (const tool of ["npm", "npx", "cmake"]) {
        await writeFile(
          join(tools, tool),
          `#!/bin/sh
echo "${tool} $*" >> '${calls}'
${tool === "npx" ? "sleep 1" : ""}
`,
        );
        await chmod(join(tools, tool), 0o755);
      }
      // The script waits for its service on a port nobody listens on: another suite's service on the usual
      // port would otherwise pass for this one, and the script would go on to start the program.
      const env = {
        ...display.env,
        PATH: `${tools}:${process.env.PATH}`,
        MURVELA_SERVICE_PORT: String(await freePort()),
      };
      const stderr = await runToEnd(join(repoRoot, "scripts", "run"), env);
      expect(stderr).toContain("the local service did not start");
      const builds = (await readFile(calls, "utf8")).split("\n").filter((line) => !/\btsx\b/.test(line));
      expect(builds.filter((line) => line.startsWith("cmake --build"))).toEqual([
        "cmake --build build --target murvela",
      ]);
      expect(builds.filter((line) => /\btsc\b/.test(line))).toEqual([]);
      expect(builds).toContain("npm run --silent build");
    } finally {
      await rm(tools, { recursive: true, force: true });
    }
  });

  it("starts the service and shows the program's window", async () => {
    const log = join(display.env.XDG_DATA_HOME!, "com.dravo.desktop", "logs", "murvela.log");
    // Only this start's lines count: an earlier try of this test wrote to the same log.
    const logBefore = (await readFile(log, "utf8").catch(() => "")).length;
    const run = await startRun();
    try {
      const { page } = run;
      await waitFor("the page title", async () =>
        (await page.evaluate<string>("document.title")) === "Murvela" ? true : undefined,
      );
      // The script's update address is at the service it starts: a check is answered there, with no update.
      expect(await (await Probe.on(page)).value("plugin:updater|check")).toBeNull();
      page.close();
      // The program starts once the service listens: its first request, the boot update check, went there too
      // instead of finding the port closed, which the page would have logged as a failed check by now.
      expect((await readFile(log, "utf8")).slice(logBefore)).not.toMatch(/update check failed/);
      await mkdir(artifactsDir, { recursive: true });
      const shot = join(artifactsDir, "scripts-run.png");
      await display.screenshot(shot);
      console.log(`scripts/run window screenshot: ${shot}`);
    } finally {
      await run.stop();
    }
  });

  it.each([
    [
      "the program quits",
      // the answer never comes: the program has gone
      async (run: ScriptRun) =>
        void (await Probe.on(run.page)).invoke("plugin:process|exit", { code: 0 }).catch(() => undefined),
    ],
    [
      "the program crashes",
      async (_run: ScriptRun, program: number) => void process.kill(program, "SIGKILL"),
    ],
    ["Ctrl+C reaches the script", async (run: ScriptRun) => void process.kill(run.child.pid!, "SIGINT")],
    ["the script is asked to end", async (run: ScriptRun) => void process.kill(run.child.pid!, "SIGTERM")],
  ])("leaves nothing running and the port free once %s", async (_way, end) => {
    const run = await startRun();
    try {
      const started = await descendants(run.child.pid!);
      const program = [...started].find(([, name]) => name === "murvela")?.[0];
      expect(program).toBeDefined();
      // the media server and the service, each a node below its npx
      expect([...started.values()].filter((name) => name === "node").length).toBeGreaterThanOrEqual(2);
      const exited = new Promise<void>((resolve) => run.child.once("exit", () => resolve()));
      await end(run, program!);
      await exited;
      run.page.close();
      for (const [pid, name] of started)
        await waitFor(`${name} (${pid}) to end`, async () => ((await ended(pid)) ? true : undefined));
      expect(await portFree(kBuiltServicePort)).toBe(true);
    } finally {
      await run.stop();
    }
  });
});
