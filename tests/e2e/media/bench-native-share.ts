// Benchmark, not a test: the desktop program's native share as users run it. Ana signs in, joins the voice room
// and shares, inside a network namespace with the local service and media server, while a browser page in the
// same room watches. Shared: a 1920x1080 monitor (exactly: the display's whole screen), a 2560x1440 one, and a
// window of 1920x1080, each at 30 and 60 fps in VP8 and in H.264, showing a browser page that redraws a moving
// picture every frame. For each, one line:
//   share <source> <w>x<h> <codec> <fps> fps: watcher <n> fps, program <p> %, floor <f> %, ratio <r>
// watcher: the frames the page decoded per second; program: CPU of the program's whole process tree, in % of one
// core; floor: libvpx alone encoding the same source's frames live as the room library's two VP8 layers, one
// thread a layer (build/murvela_bench_vp8_floor); ratio: the program minus its own cost in the call without a
// share (printed first, per display), over the floor. Below each line, the program's busiest threads.
// Run: dbus-run-session -- media-server/node_modules/.bin/tsx tests/e2e/media/bench-native-share.ts [seconds]
// (20 s a share unless given); prefix `taskset -c 0-3` for a machine of 4 cores.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { DesktopRoom } from "../lib/desktop-room.ts";
import { openRoomPage } from "../lib/media-page.ts";
import { kMediaUrl } from "../lib/media-stack.ts";
import { buildDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { descendants } from "../lib/processes.ts";

const kSeconds = Number(process.argv[2] ?? 20);

// Moving gradients and text over the whole window, so every frame differs the way a video or a game does.
const kPicture = `<!doctype html><html><body style="margin:0;overflow:hidden"><canvas id="c"></canvas><script>
const c = document.getElementById("c"), g = c.getContext("2d");
const fit = () => { c.width = innerWidth; c.height = innerHeight; };
fit(); addEventListener("resize", fit);
function draw(t) {
  const x = (t / 8) % c.width;
  const grad = g.createLinearGradient(x, 0, x + c.width / 2, c.height);
  grad.addColorStop(0, "#203060"); grad.addColorStop(0.5, "#e0a040"); grad.addColorStop(1, "#30a070");
  g.fillStyle = grad; g.fillRect(0, 0, c.width, c.height);
  g.fillStyle = "#fff"; g.font = "48px sans-serif";
  for (let i = 0; i < 16; i++) g.fillText("quadro " + Math.floor(t) + " linha " + i, (x + i * 97) % c.width, 80 + i * 80);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>`;

interface Case {
  source: "monitor" | "window";
  width: number;
  height: number;
  fps: number;
  h264: boolean;
  /** The size asked for, when the share sends less than the source. */
  sent?: [number, number];
}

/** CPU seconds of a process and everything below it, and of its live threads by name. */
function treeCpu(root: number): { total: number; threads: Map<string, number> } {
  const threads = new Map<string, number>();
  let total = 0;
  for (const pid of [root, ...descendants(root).map((p) => p.pid)]) {
    // The process's own count keeps the time of its threads that have ended, as a share's do when it stops.
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      total += (Number(fields[11]) + Number(fields[12])) / 100;
    } catch {
      continue; // gone meanwhile
    }
    let tasks: string[] = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue; // gone meanwhile
    }
    for (const task of tasks) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
        const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        threads.set(name, (threads.get(name) ?? 0) + (Number(fields[11]) + Number(fields[12])) / 100);
      } catch {
        // gone meanwhile
      }
    }
  }
  return { total, threads };
}

/** Runs `measure` for kSeconds and gives the tree's CPU over it in % of one core, and its busiest threads. */
async function measureTree(root: number): Promise<{ percent: number; busiest: string; seconds: number }> {
  const before = treeCpu(root);
  const startedAt = Date.now();
  await new Promise((resolve) => setTimeout(resolve, kSeconds * 1000));
  const after = treeCpu(root);
  const seconds = (Date.now() - startedAt) / 1000;
  const used = [...after.threads].map(
    ([name, cpu]) => [name, cpu - (before.threads.get(name) ?? 0)] as const,
  );
  const busiest = used
    .filter(([, cpu]) => cpu > 0)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([name, cpu]) => `${name} ${((100 * cpu) / seconds).toFixed(0)}`)
    .join(", ");
  return { percent: (100 * (after.total - before.total)) / seconds, busiest, seconds };
}

function spawnPicture(env: NodeJS.ProcessEnv, size: string): { child: ChildProcess; profile: string } {
  const profile = mkdtempSync(join(tmpdir(), "murvela-bench-picture-"));
  const [w, h] = size.split("x");
  const fullscreen = size.startsWith("full:");
  const child = spawn(
    "/usr/bin/chromium",
    [
      "--no-sandbox",
      "--no-first-run",
      "--password-store=basic",
      `--user-data-dir=${profile}`,
      "--window-position=0,0",
      ...(fullscreen ? ["--start-fullscreen"] : [`--window-size=${w},${h}`]),
      `--app=data:text/html,${encodeURIComponent(kPicture)}`,
    ],
    { env, stdio: "ignore", detached: true },
  );
  return { child, profile };
}

async function stopPicture(picture: { child: ChildProcess; profile: string }): Promise<void> {
  const { child } = picture;
  const gone = new Promise((resolve) =>
    child.exitCode !== null || child.signalCode !== null ? resolve(null) : child.once("exit", resolve),
  );
  try {
    process.kill(-child.pid!, "SIGTERM");
  } catch {
    // gone already
  }
  await gone;
  // Its helpers can still be writing into the profile for a moment.
  rmSync(picture.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

async function windowOf(env: NodeJS.ProcessEnv, pid: number): Promise<string> {
  return waitFor(
    "the picture's window",
    async () => {
      const listed = spawn("xdotool", ["search", "--onlyvisible", "--pid", String(pid)], { env });
      let out = "";
      listed.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
      await new Promise((resolve) => listed.once("exit", resolve));
      return out.trim().split("\n").filter(Boolean).pop();
    },
    60_000,
  );
}

/** libvpx alone on the target's frames at that rate, scaled into the box when given: % of one core. */
async function floorPercent(
  env: NodeJS.ProcessEnv,
  target: string,
  fps: number,
  box?: string,
): Promise<number> {
  const args = [target, String(fps), String(kSeconds), ...(box ? [box] : [])];
  const floor = spawn(join(buildDir, "murvela_bench_vp8_floor"), args, { env });
  let out = "";
  floor.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
  floor.stderr.on("data", (chunk: Buffer) => (out += chunk.toString()));
  await new Promise((resolve) => floor.once("exit", resolve));
  const encoded = /libvpx: ([\d.]+) s of CPU for \d+ frames in ([\d.]+) s/.exec(out);
  if (!encoded) throw new Error(`the libvpx floor gave no figure:\n${out}`);
  return (100 * Number(encoded[1])) / Number(encoded[2]);
}

const run = <T>(page: Page, source: string, arg?: unknown): Promise<T> =>
  page.evaluate(([code, value]) => new Function("m", "arg", code)((window as any).media, value), [
    source,
    arg,
  ] as const) as Promise<T>;

let callId = 1_000_000_000;

/** A native command called from the program's page, as the page's own bindings call it. */
async function invoke(
  room: DesktopRoom,
  command: string,
  args: object,
): Promise<{ ok: boolean; value: unknown }> {
  const id = callId++;
  const answer = await room.desk.evaluate<string>(`new Promise((resolve) => {
    const on = (event) => {
      const answer = JSON.parse(event.detail);
      if (answer.id !== ${id}) return;
      document.removeEventListener("murvela:answer", on);
      resolve(event.detail);
    };
    document.addEventListener("murvela:answer", on);
    document.dispatchEvent(new CustomEvent("murvela:invoke", {
      detail: JSON.stringify({ id: ${id}, command: ${JSON.stringify(command)}, args: ${JSON.stringify(args)} }),
    }));
  })`);
  return JSON.parse(answer) as { ok: boolean; value: unknown };
}

const load = () => loadavg()[0]!.toFixed(1);

async function benchDisplay(screen: string, cases: Case[]): Promise<void> {
  const room = await DesktopRoom.start({}, { screen, biaSignsIn: false });
  const pictures: { child: ChildProcess; profile: string }[] = [];
  try {
    const env = room.display.env;
    const program = room.program.process.pid!;
    pictures.push(spawnPicture(env, `full:${screen}`));
    await windowOf(env, pictures[0]!.child.pid!);
    const watcher = (await openRoomPage(room.browser)).page;
    const roomId = room.rooms.Sala!;
    await room.joinSalaFromDesk();
    await run(watcher, "return m.connect(arg.url, arg.token);", {
      url: kMediaUrl,
      token: room.stack.token("bia-watch", roomId),
    });
    const baseline = await measureTree(program);
    console.log(
      `display ${screen}: the program in the call, no share: ${baseline.percent.toFixed(1)} % (load ${load()})`,
    );
    console.log(`  ${baseline.busiest}`);

    const floors = new Map<string, number>();
    const screenIdentity = `${room.ids.ana}#screen`;
    let ended = 0;
    for (const c of cases) {
      let target = `0,0,${c.width},${c.height}`;
      let windowHwnd: string | null = null;
      if (c.source === "window") {
        if (pictures.length < 2) {
          pictures.push(spawnPicture(env, `${c.width}x${c.height}`));
          await windowOf(env, pictures[1]!.child.pid!);
        }
        windowHwnd = await windowOf(env, pictures[1]!.child.pid!);
        target = windowHwnd;
      }
      const before = (await run<{ frames: number }>(watcher, "return m.video(arg);", screenIdentity)).frames;
      const logFrom = room.program.output().length;
      const started = await invoke(room, "start_native_share", {
        roomUrl: kMediaUrl,
        token: room.stack.token(screenIdentity, roomId, "ana", true),
        monitorIndex: 1,
        windowHwnd,
        width: c.sent?.[0] ?? 0,
        height: c.sent?.[1] ?? 0,
        fps: c.fps,
        audio: false,
        hwAccel: c.h264,
      });
      if (!started.ok) throw new Error(`the share did not start: ${JSON.stringify(started.value)}`);
      await waitFor(
        "the watcher to decode the share",
        async () =>
          (await run<{ frames: number }>(watcher, "return m.video(arg);", screenIdentity)).frames >
          before + c.fps * 2
            ? true
            : undefined,
        120_000,
      );
      const from = (await run<{ frames: number }>(watcher, "return m.video(arg);", screenIdentity)).frames;
      const used = await measureTree(program);
      const to = await run<{ frames: number; width: number }>(
        watcher,
        "return m.video(arg);",
        screenIdentity,
      );
      const watched = (to.frames - from) / used.seconds;
      const stats = room.program
        .output()
        .slice(logFrom)
        .split("\n")
        .filter((l) => l.includes("] stats") || l.includes("] captura: "))
        .slice(-3)
        .map((l) => l.slice(l.indexOf("] ") + 2));
      await invoke(room, "stop_native_share", {});
      ended += 1;
      await waitFor(
        "the share to end",
        async () =>
          room.program.output().split("encerrado: stopped").length - 1 >= ended ? true : undefined,
        60_000,
      );

      const box = c.sent ? `${c.sent[0]}x${c.sent[1]}` : undefined;
      const floorKey = `${target} ${c.fps} ${box}`;
      if (!floors.has(floorKey)) floors.set(floorKey, await floorPercent(env, target, c.fps, box));
      const floor = floors.get(floorKey)!;
      const ratio = (used.percent - baseline.percent) / floor;
      console.log(
        `share ${c.source} ${c.sent ? c.sent.join("x") : `${c.width}x${c.height}`} ${c.h264 ? "H.264" : "VP8"} ${c.fps} fps: watcher ${watched.toFixed(1)} fps, ` +
          `program ${used.percent.toFixed(0)} %, floor ${floor.toFixed(0)} %, ratio ${ratio.toFixed(2)} (load ${load()}, ${to.width} wide)`,
      );
      console.log(`  ${used.busiest}`);
      for (const line of stats) console.log(`  ${line}`);
    }
  } finally {
    for (const picture of pictures) await stopPicture(picture);
    await room.stop();
  }
}

const all = (source: Case["source"], width: number, height: number): Case[] =>
  [30, 60].flatMap((fps) => [false, true].map((h264) => ({ source, width, height, fps, h264 })));

console.log(`native share benchmark, ${kSeconds} s a share, load ${load()}`);
await benchDisplay("1920x1080", [
  ...all("monitor", 1920, 1080),
  { source: "monitor", width: 1920, height: 1080, fps: 30, h264: false, sent: [1280, 720] },
]);
await benchDisplay("2560x1440", [...all("monitor", 2560, 1440), ...all("window", 1920, 1080)]);
