// The desktop program as a person uses it, inside a network namespace of the test's own with the local service and
// media server: Ana signs in, joins a voice room, picks a window that plays a tone in the share picker and starts
// a native share with its sound; a browser in the same room watches and hears it; "Parar de compartilhar" ends it.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdir, writeFile } from "node:fs/promises";
import { createConnection, createServer, type Server } from "node:net";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { CdpPage, listPages } from "../lib/cdp.ts";
import { signInOnDesktop, withKeyring } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { openRoomPage } from "../lib/media-page.ts";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { artifactsDir, buildDir, murvelaBinary } from "../lib/paths.ts";
import { ana, bia } from "../lib/people.ts";
import { freePort, kFirstPageMs, waitFor } from "../lib/ports.ts";
import { startPulse, type PrivatePulse } from "../lib/pulse.ts";
import { cores } from "../lib/machine.ts";
import { kQuietStart } from "../lib/web-stack.ts";

let stack: MediaStack;
let display: Display;
let pulse: PrivatePulse;
let player: ChildProcess;
let program: ChildProcess;
let output = "";
let forward: Server;
let page: CdpPage;
let roomId: string;
let anaId: string;
let watcher: Page;

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression, 90_000);
const clickButton = async (text: string) => {
  await until(`the button ${text}`, `[...document.querySelectorAll("button")].some((b) => b.textContent.trim() === ${js(text)})`);
  await page.evaluate(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${js(text)}).click()`);
};

type Media = { [name: string]: any };
const media = <T>(watcher: Page, call: (m: Media, arg: any) => T | Promise<T>, arg?: unknown): Promise<T> =>
  watcher.evaluate(
    ([source, value]) => new Function("m", "arg", `return (${source})(m, arg)`)((window as any).media, value),
    [call.toString(), arg] as const,
  ) as Promise<T>;

/** The program's output, where its log records are echoed. */
const programLog = () => output;

beforeAll(async () => {
  if (cores < 4) return;
  stack = await MediaStack.start({ service: true });
  const seeded = await stack.serviceRequest("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Gatos", owner: "ana", members: ["bia"], textChannels: ["geral"], voiceRooms: ["Sala"] }],
  });
  expect(seeded.status).toBe(200);
  const body = JSON.parse(seeded.text);
  anaId = body.users.find((u: { username: string }) => u.username === "ana").id;
  roomId = body.servers[0].voiceRooms[0].id;

  // Bia watches from a browser in the same room, there before the program starts.
  watcher = (await openRoomPage(await stack.browser())).page;
  expect(
    await media(watcher, (m, a) => m.connect(a.url, a.token), { url: kMediaUrl, token: stack.token("bia-web", roomId) }),
  ).toBe("connected");

  display = await startDisplay();
  pulse = await startPulse();
  const env = { ...display.env, ...pulse.env };
  player = spawn(
    "sh",
    ["-c", `sox -q -n -t pulseaudio default synth 600 sine 440 gain -6 & exec "$0" "Tom|480|360|3050c0|"`, join(buildDir, "murvela_x_test_windows")],
    { env, stdio: ["pipe", "pipe", "ignore"], detached: true },
  );
  await pulse.playing();

  // The program's debugging port is on the namespace's loopback; the test reaches it through a bridge.
  const port = await freePort();
  const bridge = await stack.ns.bridgeTo(port);
  forward = createServer((outside) => {
    const inside = createConnection(bridge);
    outside.pipe(inside).pipe(outside);
    outside.on("error", () => inside.destroy());
    inside.on("error", () => outside.destroy());
  });
  await new Promise<void>((resolve) => forward.listen(port, "127.0.0.1", resolve));
  program = stack.ns.spawn(withKeyring, [murvelaBinary], {
    env: {
      ...env,
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_CHROMIUM_FLAGS: "--use-fake-device-for-media-stream",
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  program.stdout!.on("data", (chunk) => (output += String(chunk)));
  program.stderr!.on("data", (chunk) => (output += String(chunk)));
  const target = await waitFor(
    "the program's page",
    async () => {
      if (program.exitCode !== null) throw new Error(`murvela exited: ${output}`);
      return (await listPages(port)).find((t) => t.url.startsWith("murvela://app/"));
    },
    kFirstPageMs,
  );
  page = await CdpPage.connect(target);
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: kQuietStart });
  await page.send("Page.reload");
}, 240_000);

afterAll(async () => {
  page?.close();
  if (program) await stopProcess(program, 30_000);
  forward?.close();
  try {
    if (player) process.kill(-player.pid!, "SIGTERM");
  } catch {
    // gone already
  }
  await pulse?.stop();
  await display?.stop();
  await stack?.stop();
});

// On two cores the program, its capture and encoder, a browser and the local media server together do not get the
// shared window's sound through in time (the server's bandwidth estimate collapses): this suite needs four.
it.skipIf(cores < 4)("shares a window with its sound from the picker into the voice room, and Parar de compartilhar ends it", async () => {
  await signInOnDesktop(page, ana);
  // Choosing the voice room joins it.
  await clickButton("Sala");
  await until("the call's share button", `!!document.querySelector('button[aria-label="Compartilhar tela"]')`);

  await page.evaluate(`document.querySelector('button[aria-label="Compartilhar tela"]').click()`);
  await until("the picker", `!!document.querySelector('[role="dialog"][aria-label="Compartilhar tela"]')`);
  await clickButton("Uma janela");
  await until("the window Tom", `[...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.includes("Tom"))`);
  await page.evaluate(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.includes("Tom")).click()`);
  await clickButton("🔊 Com o som do programa");
  await clickButton("Transmitir");
  await until("the picker to close", `!document.querySelector('[role="dialog"][aria-label="Compartilhar tela"]')`);

  const screen = `${anaId}#screen`;
  // On a loaded two-core machine the local media server's bandwidth estimate lets only a few frames a second out.
  await waitFor(
    "bia to watch the window",
    async () => ((await media(watcher, (m, id) => m.video(id), screen)).frames > 5 ? true : undefined),
    150_000,
  );
  await waitFor("bia to hear its tone", async () => ((await media(watcher, (m, id) => m.heard(id), screen)) > 5 ? true : undefined), 150_000);
  const log = programLog();
  expect(log).toContain("conectando na sala…");
  expect(log).toMatch(/conectado na sala em \d+ ms/);
  await waitFor("the share's statistics", async () => (/\] stats(\[\w+\])?: \d+x\d+ /.test(programLog()) ? true : undefined), 60_000);
  expect(programLog()).toMatch(/captura: WGC entregou \d+ quadros\/s de \d+x\d+ /);
  await mkdir(artifactsDir, { recursive: true });
  await writeFile(join(artifactsDir, "native-share-desktop-sharing.png"), await page.screenshot());
  await writeFile(join(artifactsDir, "native-share-desktop-watcher.png"), await watcher.screenshot());

  await until("the share's options button", `!!document.querySelector('button[aria-label="Opções da transmissão"]')`);
  await page.evaluate(`document.querySelector('button[aria-label="Opções da transmissão"]').click()`);
  await clickButton("Parar de compartilhar");
  await waitFor("the share to end", async () => (programLog().includes("encerrado: stopped") ? true : undefined), 60_000);
  await waitFor(
    "bia to see the share leave",
    async () => ((await media(watcher, (m) => m.state.events as string[])).some((e) => e === `left ${screen}`) ? true : undefined),
    60_000,
  );
  await until("the share button back", `!!document.querySelector('button[aria-label="Compartilhar tela"]')`);
}, 420_000);
