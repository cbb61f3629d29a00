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
  stack = await MediaStack.start({ service: true });
  const seeded = await stack.serviceRequest("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Gatos", owner: "ana", members: ["bia"], textChannels: ["geral"], voiceRooms: ["Sala"] }],
  });
  expect(seeded.status).toBe(200);
  const body = JSON.parse(seeded.text);
  anaId = body.users.find((u: { username: string }) => u.username === "ana").id;
  roomId = body.servers[0].voiceRooms[0].id;

  watcher = (await openRoomPage(await stack.browser())).page;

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
  await page.reload();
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

const pickerOpen = `!!document.querySelector('[role="dialog"][aria-label="Compartilhar tela"]')`;
const signInShown = `!!document.querySelector('input[placeholder="E-mail"]')`;
const labelled = (label: string) => `!!document.querySelector('button[aria-label="${label}"]')`;
const clickLabelled = (label: string) => page.evaluate(`document.querySelector('button[aria-label="${label}"]').click()`);

/** Ends the share through its options menu. */
async function stopSharing(): Promise<void> {
  await until("the share's options button", labelled("Opções da transmissão"));
  await clickLabelled("Opções da transmissão");
  await clickButton("Parar de compartilhar");
}

// A first try that failed leaves the program wherever it got to: signed in or not, in the room or not, sharing or
// not, with the picker open or not. The next one starts from there.
async function signedInOutOfTheCall(): Promise<void> {
  await until(
    "the sign-in screen or the rooms",
    `${signInShown} || [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Sala")`,
  );
  if (await page.evaluate<boolean>(pickerOpen)) {
    await page.evaluate(`window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
    await until("the picker to close", `!${pickerOpen}`);
  }
  if (await page.evaluate<boolean>(labelled("Opções da transmissão"))) {
    await stopSharing();
    await until("the share to end", labelled("Compartilhar tela"));
  }
  if (await page.evaluate<boolean>(labelled("Desconectar"))) {
    await clickLabelled("Desconectar");
    await until("the call to end", `!${labelled("Desconectar")}`);
  }
  if (await page.evaluate<boolean>(signInShown)) await signInOnDesktop(page, ana);
}

/** What the watcher, the program, the media server and the sound server have of the share's sound. */
async function soundReport(screen: string, since: number): Promise<string> {
  const seen = await media(
    watcher,
    async (m, id) => {
      const p = m.room().getParticipantByIdentity(id);
      const publications = p
        ? [...p.trackPublications.values()].map((t: any) => ({
            kind: t.kind,
            sid: t.trackSid,
            subscribed: t.isSubscribed,
            muted: t.isMuted,
            track: !!t.track,
          }))
        : "no participant";
      const a = await m.inbound(id, "audio");
      const inbound = {
        packetsReceived: a.packetsReceived,
        packetsLost: a.packetsLost,
        bytesReceived: a.bytesReceived,
        concealedSamples: a.concealedSamples,
        totalSamplesReceived: a.totalSamplesReceived,
        audioLevel: a.audioLevel,
        codec: a.codec,
      };
      return { publications, inbound, heard: m.heard(id), events: m.state.events };
    },
    screen,
  ).catch((error: unknown) => String(error));
  const programLines = output
    .slice(since)
    .split("\n")
    .filter((l) => /udio|som|loopback|publica|stats/i.test(l))
    .slice(-40);
  const mediaLines = stack.mediaLog.join("").split("\n").slice(-40);
  return [
    `watcher: ${JSON.stringify(seen)}`,
    `program:\n${programLines.join("\n")}`,
    `media server:\n${mediaLines.join("\n")}`,
    `sound streams:\n${pulse.streams()}`,
  ].join("\n");
}

it("shares a window with its sound from the picker into the voice room, and Parar de compartilhar ends it", async () => {
  await signedInOutOfTheCall();
  const since = output.length;
  const logSince = () => output.slice(since);
  // Bia watches from a browser in the same room; a new connection counts only this try's media. Beside a program
  // starting, the browser's signalling can miss its few seconds, and it connects again.
  let joined = "";
  await waitFor(
    "bia to join the room",
    async () => {
      joined = await media(watcher, (m, a) => m.connect(a.url, a.token), { url: kMediaUrl, token: stack.token("bia-web", roomId) });
      return joined === "connected" ? true : undefined;
    },
    90_000,
  ).catch((error: Error) => {
    throw new Error(`${error.message}: ${joined}`);
  });

  // Choosing the voice room joins it. A click while the call a first try left is still ending does nothing, so
  // the room is chosen again until the call is there.
  let chosenAt = 0;
  await waitFor(
    "the call's share button",
    async () => {
      if (await page.evaluate<boolean>(labelled("Compartilhar tela"))) return true;
      if (Date.now() - chosenAt < 3_000) return undefined;
      chosenAt = Date.now();
      await page.evaluate(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Sala")?.click()`);
      return undefined;
    },
    90_000,
  );

  await clickLabelled("Compartilhar tela");
  await until("the picker", pickerOpen);
  await clickButton("Uma janela");
  await until("the window Tom", `[...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent.includes("Tom"))`);
  await page.evaluate(`[...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.includes("Tom")).click()`);
  await clickButton("🔊 Com o som do programa");
  await clickButton("Transmitir");
  await until("the picker to close", `!${pickerOpen}`);

  const screen = `${anaId}#screen`;
  await waitFor(
    "bia to watch the window",
    async () => ((await media(watcher, (m, id) => m.video(id), screen)).frames > 30 ? true : undefined),
    150_000,
  );
  try {
    await waitFor("bia to hear its tone", async () => ((await media(watcher, (m, id) => m.heard(id), screen)) > 5 ? true : undefined), 150_000);
  } catch (error) {
    throw new Error(`${(error as Error).message}\n${await soundReport(screen, since)}`);
  }
  expect(logSince()).toContain("conectando na sala…");
  expect(logSince()).toMatch(/conectado na sala em \d+ ms/);
  await waitFor("the share's statistics", async () => (/\] stats(\[\w+\])?: \d+x\d+ /.test(logSince()) ? true : undefined), 60_000);
  expect(logSince()).toMatch(/captura: WGC entregou \d+ quadros\/s de \d+x\d+ /);
  await mkdir(artifactsDir, { recursive: true });
  await writeFile(join(artifactsDir, "native-share-desktop-sharing.png"), await page.screenshot());
  await writeFile(join(artifactsDir, "native-share-desktop-watcher.png"), await watcher.screenshot());

  await stopSharing();
  await waitFor("the share to end", async () => (logSince().includes("encerrado: stopped") ? true : undefined), 60_000);
  await waitFor(
    "bia to see the share leave",
    async () => ((await media(watcher, (m) => m.state.events as string[])).some((e) => e === `left ${screen}`) ? true : undefined),
    60_000,
  );
  await until("the share button back", labelled("Compartilhar tela"));
}, 420_000);
