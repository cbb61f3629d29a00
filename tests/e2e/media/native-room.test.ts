// The share's native room client in a room of the local media server, inside a namespace of the test's own: it
// joins with a screen token, publishes a synthetic picture and a tone that a browser decodes and hears, and sees
// the server end the room.
import { spawn, type ChildProcess } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, expect, it } from "vitest";
import { openRoomPage } from "../lib/media-page.ts";
import { forgedToken, kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { startDisplay } from "../lib/display.ts";
import { startPulse } from "../lib/pulse.ts";
import { buildDir } from "../lib/paths.ts";
import { isManagedAndViewable } from "../lib/x11.ts";
import { waitFor } from "../lib/ports.ts";
import { cores } from "../lib/machine.ts";

let stack: MediaStack;
let browser: Browser;
let viewer: Page;
const publishers: ChildProcess[] = [];

type Media = { [name: string]: any };
const media = <T>(
  page: Page,
  call: (m: Media, arg: any) => T | Promise<T>,
  arg?: unknown,
): Promise<T> =>
  page.evaluate(
    ([source, value]) =>
      new Function("m", "arg", `return (${source})(m, arg)`)(
        (window as any).media,
        value,
      ),
    [call.toString(), arg] as const,
  ) as Promise<T>;
const until = <T>(what: string, probe: () => Promise<T | undefined | false>) =>
  waitFor(what, async () => (await probe()) || undefined, 60_000) as Promise<T>;

/** The publisher program inside the namespace; its output lines as they come. */
function publish(
  token: string,
  args: string[] = [],
  program = "murvela_room_publisher",
  env: NodeJS.ProcessEnv = process.env,
): { child: ChildProcess; lines: string[] } {
  const child = stack.ns.spawn(join(buildDir, program), args, {
    env: {
      ...env,
      MURVELA_ROOM_URL: kMediaUrl,
      MURVELA_ROOM_TOKEN: token,
    },
    stdio: ["pipe", "pipe", "pipe"],
  });
  const lines: string[] = [];
  let rest = "";
  const take = (chunk: Buffer) => {
    rest += chunk.toString();
    const parts = rest.split("\n");
    rest = parts.pop()!;
    lines.push(...parts);
  };
  child.stdout!.on("data", take);
  child.stderr!.on("data", take);
  publishers.push(child);
  return { child, lines };
}

/** Waits for the runner's start answer; a failed or missing one fails the test with the runner's output. */
async function shareStarted(lines: string[]): Promise<void> {
  const answer = await waitFor(
    "the share's start answer",
    async () => lines.find((l) => l.startsWith("start: ")),
    90_000,
  ).catch(() => undefined);
  if (answer !== "start: ok")
    throw new Error(`the share did not start:\n${lines.join("\n")}`);
}

/**
 * The names of a process's threads in a real-time scheduling class (policy 1 or 2 in their stat). Run as root, a
 * program would get that class for every thread that asks for it.
 */
function realTimeThreads(pid: number): string[] {
  return readdirSync(`/proc/${pid}/task`).flatMap((task) => {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
      const policy = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[38]);
      return policy === 1 || policy === 2 ? [stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"))] : [];
    } catch {
      return []; // gone meanwhile
    }
  });
}

const exited = (child: ChildProcess) =>
  new Promise<number | null>((resolve) =>
    child.exitCode !== null
      ? resolve(child.exitCode)
      : child.once("exit", (code) => resolve(code)),
  );

beforeAll(async () => {
  stack = await MediaStack.start();
  browser = await stack.browser();
  viewer = (await openRoomPage(browser)).page;
  expect(
    await media(viewer, (m, a) => m.connect(a.url, a.token), {
      url: kMediaUrl,
      token: stack.token("bia"),
    }),
  ).toBe("connected");
}, 120_000);

// A case that failed leaves its runners behind; its retry, and the cases after it, start without them.
afterEach(() => {
  for (const child of publishers) if (child.exitCode === null && child.signalCode === null) child.kill("SIGKILL");
});

afterAll(async () => {
  for (const child of publishers) child.kill("SIGKILL");
  await stack?.stop();
});

it("publishes a picture in VP8 and a tone that a browser in the room decodes and hears", async () => {
  const { child, lines } = publish(
    stack.token("ana#screen", "sala", "ana", true),
    ["--tone"],
  );
  await until("the publisher to publish", async () =>
    lines.includes("published audio"),
  );
  const video = await until("bia to decode the native picture", async () => {
    const v = await media(viewer, (m) => m.video("ana#screen"));
    return v.frames > 30 && v;
  });
  expect(video.width).toBeGreaterThan(0);
  expect(video.codec).toBe("video/VP8");
  await until("bia to hear the tone", () =>
    media(viewer, (m) => m.heard("ana#screen") > 5),
  );
  await until("the sender's statistics", async () =>
    lines.some((l) => l.startsWith("stats ")),
  );
  child.stdin!.end();
  expect(await exited(child)).toBe(0);
  expect(lines).toContain("closed");
  await until("bia to see the share leave", () =>
    media(viewer, (m) => m.state.events.includes("left ana#screen")),
  );
}, 180_000);

it("publishes in H.264 without simulcast, and hears the server end the room", async () => {
  // bia watched ana's share come and go before; dani has not.
  const watcher = (await openRoomPage(browser)).page;
  expect(
    await media(watcher, (m, a) => m.connect(a.url, a.token), {
      url: kMediaUrl,
      token: stack.token("dani"),
    }),
  ).toBe("connected");
  const { child, lines } = publish(
    stack.token("cris#screen", "sala", "cris", true),
    ["--h264"],
  );
  for (const [who, page] of [
    ["dani", watcher],
    ["bia", viewer],
  ] as const)
    await until(`${who} to decode cris's picture in H.264`, async () => {
      const v = await media(page, (m) => m.video("cris#screen"));
      return v.frames > 10 && v.codec.toLowerCase() === "video/h264" && v;
    });
  const ended = await stack.mediaRequest("POST", "/test/end-room", {
    room: "sala",
    reason: "SERVER_SHUTDOWN",
  });
  expect(ended.status).toBe(200);
  await until("the publisher to hear the end", async () =>
    lines.includes("disconnected 3"),
  );
  child.stdin!.end();
  expect(await exited(child)).toBe(0);
}, 180_000);

it("refuses a forged token with the server's reason, and the reason holds no token", async () => {
  const forged = forgedToken(stack.token("eva#screen", "sala", "eva", true));
  const { child, lines } = publish(forged);
  expect(await exited(child)).toBe(1);
  const failure = lines.find((l) => l.startsWith("connect failed: "));
  expect(failure).toBeDefined();
  expect(failure).not.toContain(forged);
  expect(failure).not.toContain(forged.split(".")[2]);
}, 120_000);

let attempt = 0;

it("shares the screen through the program's share commands into the room with no real-time thread, and ends with stopped and no thread left", async () => {
  // Names of this attempt's own: a watcher that saw a share come and go does not see the next one.
  attempt += 1;
  const display = await startDisplay();
  const watcher = (await openRoomPage(browser)).page;
  try {
    expect(
      await media(watcher, (m, a) => m.connect(a.url, a.token), {
        url: kMediaUrl,
        token: stack.token(`gil${attempt}`, "tela"),
      }),
    ).toBe("connected");
    const sharer = `fabi${attempt}#screen`;
    const token = stack.token(sharer, "tela", "fabi", true);
    const { child, lines } = publish(
      token,
      [],
      "murvela_share_runner",
      display.env,
    );
    await shareStarted(lines);
    expect(lines.some((l) => l.includes("conectando na sala…"))).toBe(true);
    expect(lines.some((l) => /conectado na sala em \d+ ms/.test(l))).toBe(true);
    await until("gil to watch the screen", async () => {
      const v = await media(watcher, (m, id) => m.video(id), sharer);
      return v.frames > 30 && v;
    });
    expect(realTimeThreads(child.pid!)).toEqual([]);
    await until("the statistics", async () =>
      lines.some((l) => l.includes("] captura: WGC entregou ")),
    );
    child.stdin!.end();
    expect(await exited(child)).toBe(0);
    expect(lines.some((l) => l.endsWith("] encerrado: stopped"))).toBe(true);
    expect(lines).toContain('event: native-share-ended {"reason":"stopped"}');
    const threads = lines.find((l) => l.startsWith("threads: "))!;
    expect(threads).not.toContain("native-share");
    expect(lines.join("\n")).not.toContain(token);
  } finally {
    await watcher.close();
    await display.stop();
  }
}, 180_000);

const kRates = [0, 1, 2, 3, 59, 60];
// Each runner encodes on threads of its own: a few cores share a handful of them at a time, and each batch takes
// its start, the 10 s to the first statistics and its stop.
const kRateBatch = Math.max(2, Math.min(kRates.length, cores));

it("shares at the lowest and highest frame rates with both codecs, and each reaches the encoder", async () => {
  // Below 3 fps the room library's own lower VP8 layer would run at no frames and take the program down.
  attempt += 1;
  const display = await startDisplay();
  try {
    for (const h264 of [false, true])
      for (let first = 0; first < kRates.length; first += kRateBatch) {
        const runs = kRates.slice(first, first + kRateBatch).map((fps) => {
          const token = stack.token(`fps${fps}${h264 ? "h" : "v"}${attempt}#screen`, "taxas", `f${fps}`, true);
          const args = ["--fps", String(fps), "--size", "1280x720", ...(h264 ? ["--h264"] : [])];
          return { fps, ...publish(token, args, "murvela_share_runner", display.env) };
        });
        for (const run of runs) await shareStarted(run.lines);
        // The first statistics come 10 s after the start.
        for (const run of runs)
          await until(`the encoder's statistics at ${run.fps} fps`, async () =>
            run.lines.some((l) => / stats(\[\w+\])?: \d+x\d+ \d+ fps/.test(l)),
          );
        for (const run of runs) {
          run.child.stdin!.end();
          expect(await exited(run.child), `${run.fps} fps`).toBe(0);
          expect(run.lines, `${run.fps} fps:\n${run.lines.join("\n")}`).toContain(
            'event: native-share-ended {"reason":"stopped"}',
          );
          const seen = run.lines.filter((l) => / (captura|stats)/.test(l)).map((l) => l.replace(/^.*\] /, ""));
          console.log(`${h264 ? "H.264" : "VP8"} ${run.fps} fps: ${seen.join(" | ")}`);
        }
      }
  } finally {
    await display.stop();
  }
}, 120_000 + 60_000 * 2 * Math.ceil(kRates.length / kRateBatch));

it("ends the program's share with disconnected:ServerShutdown when the server ends the room", async () => {
  attempt += 1;
  const display = await startDisplay();
  try {
    const room = `fim${attempt}`;
    const token = stack.token(`gabi${attempt}#screen`, room, "gabi", true);
    const { child, lines } = publish(
      token,
      [],
      "murvela_share_runner",
      display.env,
    );
    await shareStarted(lines);
    const ended = await stack.mediaRequest("POST", "/test/end-room", {
      room,
      reason: "SERVER_SHUTDOWN",
    });
    expect(ended.status).toBe(200);
    await until("the share to end", async () =>
      lines.some((l) => l.endsWith("] encerrado: disconnected:ServerShutdown")),
    );
    expect(lines.some((l) => l.endsWith("] sala desconectou: ServerShutdown"))).toBe(true);
    child.stdin!.end();
    expect(await exited(child)).toBe(0);
    expect(lines).toContain(
      'event: native-share-ended {"reason":"disconnected:ServerShutdown"}',
    );
    expect(lines.find((l) => l.startsWith("threads: "))).not.toContain("native-share");
  } finally {
    await display.stop();
  }
}, 180_000);

it("shares a window that plays a tone with its sound, which a browser in the room hears", async () => {
  attempt += 1;
  const display = await startDisplay();
  const pulse = await startPulse();
  const env = { ...display.env, ...pulse.env };
  // The window's own process starts the player, so the sound comes from the window's process tree.
  const player = spawn(
    "sh",
    [
      "-c",
      `sox -q -n -t pulseaudio default synth 300 sine 440 gain -6 & exec "$0" "Tom|400|300|3050c0|"`,
      join(buildDir, "murvela_x_test_windows"),
    ],
    { env, stdio: ["pipe", "pipe", "ignore"], detached: true },
  );
  const watcher = (await openRoomPage(browser)).page;
  try {
    const windowId = await new Promise<string>((resolve, reject) => {
      player.stdout!.once("data", (chunk: Buffer) => resolve(chunk.toString().trim()));
      player.once("exit", (code) => reject(new Error(`the window's client exited with ${code}`)));
    });
    await until("the window on the screen", () => isManagedAndViewable(display, windowId));
    await pulse.playing();
    expect(
      await media(watcher, (m, a) => m.connect(a.url, a.token), {
        url: kMediaUrl,
        token: stack.token(`hugo${attempt}`, "som"),
      }),
    ).toBe("connected");
    const sharer = `iara${attempt}#screen`;
    const { child, lines } = publish(
      stack.token(sharer, "som", "iara", true),
      ["--window", windowId, "--audio", "--size", "0x0"],
      "murvela_share_runner",
      env,
    );
    await shareStarted(lines);
    await until("hugo to hear the window's tone", () =>
      media(watcher, (m, id) => m.heard(id) > 5, sharer),
    ).catch((error: Error) => {
      throw new Error(`${error.message}; the share's output:\n${lines.join("\n")}`);
    });
    const video = await until("hugo to watch the window", async () => {
      const v = await media(watcher, (m, id) => m.video(id), sharer);
      return v.frames > 10 && v;
    });
    expect(video.width).toBe(400);
    child.stdin!.end();
    expect(await exited(child)).toBe(0);
    expect(lines).toContain('event: native-share-ended {"reason":"stopped"}');
    expect(lines.find((l) => l.startsWith("threads: "))).not.toContain("native-share");
  } finally {
    await watcher.close();
    try {
      process.kill(-player.pid!, "SIGTERM");
    } catch {
      // the player's group has gone already
    }
    await pulse.stop();
    await display.stop();
  }
}, 180_000);

// Last: the viewer's own room goes with the server. The room library reconnects for about 20 s before it gives
// up; the share ends sooner, and its reason names the connection.
it("ends the share as disconnected:ConnectionTimeout once the media server is gone", async () => {
  attempt += 1;
  const display = await startDisplay();
  try {
    const token = stack.token(`iara${attempt}#screen`, `queda${attempt}`, "iara", true);
    const { child, lines } = publish(token, [], "murvela_share_runner", display.env);
    await shareStarted(lines);
    const killedAt = Date.now();
    await stack.killMedia();
    await until("the share to end", async () =>
      lines.some((l) => l.endsWith("] encerrado: disconnected:ConnectionTimeout")),
    ).catch((error: Error) => {
      throw new Error(`${error.message}; the share's output:\n${lines.join("\n")}`);
    });
    console.log(`the share ended ${((Date.now() - killedAt) / 1000).toFixed(1)} s after the server went`);
    expect(lines.some((l) => l.endsWith("] room connection lost, reconnecting"))).toBe(true);
    child.stdin!.end();
    expect(await exited(child)).toBe(0);
    expect(lines).toContain('event: native-share-ended {"reason":"disconnected:ConnectionTimeout"}');
    expect(lines.find((l) => l.startsWith("threads: "))).not.toContain("native-share");
  } finally {
    await stack.reviveMedia();
    await display.stop();
  }
}, 180_000);
