// Benchmark, not a test: the program's native share of a 1920 x 1080 window at 30 fps with its sound, for 60 s,
// into a room of the local media server that a browser watches, inside a network namespace. The window is a
// browser page drawing a moving picture and playing a tone. Prints the share's CPU (share of one core, and by
// thread), the frame rates of its capture record and the sent frame rate and bitrate of its statistics; then, in
// the same run, libvpx encoding that window's frames live for as long as the room library's two VP8 layers
// of that share, with its encoder settings (build/murvela_bench_vp8_floor), and the program's CPU over the
// encoder's.
// Run: media-server/node_modules/.bin/tsx tests/e2e/media/bench-native-share.ts
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { startDisplay } from "../lib/display.ts";
import { openRoomPage } from "../lib/media-page.ts";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { buildDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { startPulse } from "../lib/pulse.ts";

const kSeconds = 60;

// Moving gradients and text over the whole window, so every frame differs the way a video or a game does.
const kPicture = `<!doctype html><html><body style="margin:0;overflow:hidden"><canvas id="c"></canvas><script>
const c = document.getElementById("c"), g = c.getContext("2d");
c.width = innerWidth; c.height = innerHeight;
const tone = new AudioContext(), o = tone.createOscillator(); o.frequency.value = 440; o.connect(tone.destination); o.start();
function draw(t) {
  const x = (t / 8) % c.width;
  const grad = g.createLinearGradient(x, 0, x + c.width / 2, c.height);
  grad.addColorStop(0, "#203060"); grad.addColorStop(0.5, "#e0a040"); grad.addColorStop(1, "#30a070");
  g.fillStyle = grad; g.fillRect(0, 0, c.width, c.height);
  g.fillStyle = "#fff"; g.font = "48px sans-serif";
  for (let i = 0; i < 12; i++) g.fillText("quadro " + Math.floor(t) + " linha " + i, (x + i * 97) % c.width, 80 + i * 80);
  requestAnimationFrame(draw);
}
requestAnimationFrame(draw);
</script></body></html>`;

/** How many threads of a process bear each name. */
function threadCount(pid: number): Map<string, number> {
  const byName = new Map<string, number>();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const name = readFileSync(`/proc/${pid}/task/${task}/comm`, "utf8").trim();
      byName.set(name, (byName.get(name) ?? 0) + 1);
    } catch {
      // Gone meanwhile.
    }
  }
  return byName;
}

/** CPU seconds of each thread of a process, by thread name. */
function threadCpu(pid: number): Map<string, number> {
  const byName = new Map<string, number>();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      byName.set(name, (byName.get(name) ?? 0) + (Number(fields[11]) + Number(fields[12])) / 100);
    } catch {
      // Gone meanwhile.
    }
  }
  return byName;
}

const run = <T>(page: Page, source: string, arg?: unknown): Promise<T> =>
  page.evaluate(([code, value]) => new Function("m", "arg", code)((window as any).media, value), [
    source,
    arg,
  ] as const) as Promise<T>;

async function main(): Promise<void> {
  const stack = await MediaStack.start();
  const display = await startDisplay({ windowManager: false });
  const pulse = await startPulse();
  const profile = mkdtempSync(join(tmpdir(), "murvela-bench-window-"));
  const env = { ...display.env, ...pulse.env };
  const picture = spawn(
    "/usr/bin/chromium",
    [
      "--no-sandbox",
      "--no-first-run",
      `--user-data-dir=${profile}`,
      "--autoplay-policy=no-user-gesture-required",
      "--window-position=0,0",
      "--window-size=1920,1080",
      `--app=data:text/html,${encodeURIComponent(kPicture)}`,
    ],
    { env, stdio: "ignore", detached: true },
  );
  try {
    const windowId = await waitFor(
      "the picture's window",
      async () => {
        const listed = spawn("xdotool", ["search", "--onlyvisible", "--pid", String(picture.pid)], { env });
        let out = "";
        listed.stdout.on("data", (chunk: Buffer) => (out += chunk.toString()));
        await new Promise((resolve) => listed.once("exit", resolve));
        return out.trim().split("\n").filter(Boolean).pop();
      },
      60_000,
    );
    const browser = await stack.browser();
    const watcher = (await openRoomPage(browser)).page;
    await run(watcher, "return m.connect(arg.url, arg.token);", {
      url: kMediaUrl,
      token: stack.token("bia"),
    });
    const share = stack.ns.spawn(
      join(buildDir, "murvela_share_runner"),
      ["--window", windowId, "--audio", "--size", "1920x1080", "--fps", "30"],
      {
        env: {
          ...env,
          MURVELA_ROOM_URL: kMediaUrl,
          MURVELA_ROOM_TOKEN: stack.token("ana#screen", "sala", "ana", true),
        },
        stdio: ["pipe", "pipe", "pipe"],
      },
    );
    const lines: string[] = [];
    let rest = "";
    share.stdout!.on("data", (chunk: Buffer) => {
      rest += chunk.toString();
      const parts = rest.split("\n");
      rest = parts.pop()!;
      lines.push(...parts);
    });
    await waitFor("the share to start", async () => lines.includes("start: ok") || undefined, 60_000);
    await waitFor(
      "bia to watch the share",
      async () =>
        (await run<{ frames: number }>(watcher, "return m.video('ana#screen');")).frames > 0
          ? true
          : undefined,
      60_000,
    );
    const before = threadCpu(share.pid!);
    const startedAt = Date.now();
    const from = lines.length;
    await new Promise((resolve) => setTimeout(resolve, kSeconds * 1000));
    const after = threadCpu(share.pid!);
    const threads = threadCount(share.pid!);
    const elapsed = (Date.now() - startedAt) / 1000;
    const video = await run<{ frames: number; width: number }>(watcher, "return m.video('ana#screen');");
    const heard = await run<number>(watcher, "return m.heard('ana#screen');");
    share.stdin!.end();
    await new Promise((resolve) => share.once("exit", resolve));

    const used = [...after].map(([name, cpu]) => [name, cpu - (before.get(name) ?? 0)] as const);
    const total = used.reduce((sum, [, cpu]) => sum + cpu, 0);
    console.log(`native share of a 1920x1080 window at 30 fps with sound for ${elapsed.toFixed(0)} s:`);
    console.log(`  whole program CPU: ${((100 * total) / elapsed).toFixed(1)} % of one core`);
    for (const [name, cpu] of used.filter(([, cpu]) => cpu > 0).sort((a, b) => b[1] - a[1]))
      console.log(
        `    ${`${name} x${threads.get(name) ?? 0}`.padEnd(20)} ${((100 * cpu) / elapsed).toFixed(1)} %`,
      );
    const window = lines.slice(from);
    for (const line of window.filter((l) => l.includes("] captura: ") || l.includes("] stats")).slice(-8))
      console.log(`  ${line.slice(line.indexOf("] ") + 2)}`);
    console.log(
      `  the watcher decoded ${video.frames} frames at ${video.width} wide; heard the tone ${heard} times`,
    );

    // The same window's frames through libvpx alone, for as long.
    const floor = spawn(join(buildDir, "murvela_bench_vp8_floor"), [windowId, "30", String(kSeconds)], {
      env,
    });
    let floorOut = "";
    floor.stdout.on("data", (chunk: Buffer) => (floorOut += chunk.toString()));
    floor.stderr.on("data", (chunk: Buffer) => (floorOut += chunk.toString()));
    await new Promise((resolve) => floor.once("exit", resolve));
    const encoded = /libvpx: ([\d.]+) s of CPU for \d+ frames in ([\d.]+) s/.exec(floorOut);
    if (!encoded) throw new Error(`the libvpx floor gave no figure:\n${floorOut}`);
    const libvpx = Number(encoded[1]) / Number(encoded[2]);
    for (const line of floorOut
      .split("\n")
      .filter((l) => l.startsWith("layers: ") || l.startsWith("encoded: ")))
      console.log(`  libvpx ${line}`);
    console.log(
      `  libvpx, the same window's frames as the share's two VP8 layers: ${(100 * libvpx).toFixed(1)} % of one core`,
    );
    console.log(`  whole program / libvpx: ${(total / elapsed / libvpx).toFixed(2)}`);
  } finally {
    try {
      process.kill(-picture.pid!, "SIGTERM");
    } catch {
      // gone already
    }
    await pulse.stop();
    await display.stop();
    await stack.stop();
    rmSync(profile, { recursive: true, force: true });
  }
}

await main();
