// Three people in the whole app, in chromium against the local service and media server inside a network namespace
// of the test's own: the room view shows their tiles, a camera and a screen share, the viewer zooms with the wheel and
// closes, the user panel shows the call and mutes and deafens from it, and its noise popover tests the microphone.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { buildFrontEnd } from "../lib/front-end-build.ts";
import { kPageOrigin } from "../lib/media-page.ts";
import { kServicePort, MediaStack } from "../lib/media-stack.ts";
import { artifactsDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { newServedPage, serveInNamespace } from "../lib/voice-page.ts";

const people = {
  ana: { email: "ana@exemplo.com.br", password: "senha-da-ana-1", username: "ana", name: "Ana" },
  bia: { email: "bia@exemplo.com.br", password: "senha-da-bia-1", username: "bia", name: "Bia" },
  cid: { email: "cid@exemplo.com.br", password: "senha-do-cid-1", username: "cid", name: "Cid" },
};
type Who = keyof typeof people;

const PAGE_SETUP = `
  localStorage.setItem("dravo.seasonOverride", "off");
  localStorage.setItem("dravo.uiVersionChosen", "1");
  // The lightest preset that still shows the tile's statistics: two pages encode and decode it on a loaded two-core machine.
  localStorage.setItem("dravo.sharePreset", "720p30");
`;

interface VoiceState {
  userId: string;
  roomId: string | null;
  muted: boolean;
  deafened: boolean;
}

let stack: MediaStack;
let browser: Browser;
let outDir: string;
let ids: Record<Who, string>;
const pages = {} as Record<Who, Page>;

const until = <T>(what: string, probe: () => Promise<T | undefined | false | null>) =>
  waitFor(what, async () => (await probe()) || undefined, 90_000) as Promise<T>;

async function stateOf(who: Who): Promise<VoiceState | undefined> {
  const reply = await stack.serviceRequest("GET", "/test/voice");
  return (JSON.parse(reply.text) as { states: VoiceState[] }).states.find((v) => v.userId === ids[who]);
}

async function signIn(who: Who): Promise<Page> {
  const page = await newServedPage(browser, outDir, PAGE_SETUP);
  // Three pages encoding and decoding video on two cores can take long for the frames a click waits for.
  page.setDefaultTimeout(90_000);
  page.on("console", (m) => {
    if (m.type() === "error" && !m.text().includes("rtc/v1") && !m.text().includes("404"))
      console.error(`[${who}] ${m.text().slice(0, 300)}`);
  });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(`${kPageOrigin}/`);
  await page.getByPlaceholder("E-mail").fill(people[who].email);
  await page.getByPlaceholder("Senha").fill(people[who].password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
  await page.getByRole("textbox", { name: "Mensagem para #geral" }).waitFor({ timeout: 90_000 });
  return page;
}

/** Opens the room from the sidebar and joins it from the room's card, as a user does. */
async function enterRoom(who: Who): Promise<void> {
  const page = pages[who];
  await page.keyboard.press("Control+k");
  await page.getByPlaceholder("Pra onde vamos?").fill("Sala");
  await page.keyboard.press("Enter");
  await until(`${who} in the room`, async () => (await stateOf(who))?.roomId);
}

const tiles = (page: Page, kind: string) => page.locator(`[data-tile="${kind}"]`);
// A page busy with live video can take long for its next frame on a starved machine.
const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, name), timeout: 90_000 });

beforeAll(async () => {
  mkdirSync(artifactsDir, { recursive: true });
  outDir = mkdtempSync(join(tmpdir(), "murvela-room-view-"));
  stack = await MediaStack.start({ service: true });
  const seeded = await stack.serviceRequest("POST", "/test/seed", {
    users: [people.ana, people.bia, people.cid],
    servers: [{ name: "Gatos", owner: "bia", members: ["ana", "cid"], textChannels: ["geral"] }],
  });
  expect(seeded.status).toBe(200);
  const body = JSON.parse(seeded.text) as { users: { id: string; username: Who }[] };
  ids = Object.fromEntries(body.users.map((u) => [u.username, u.id])) as Record<Who, string>;
  await buildFrontEnd({
    outDir,
    apiBase: `http://127.0.0.1:${kServicePort}`,
    gatewayUrl: `ws://127.0.0.1:${kServicePort}/gateway`,
  });
  // The microphone test's worklet is fetched past the page's request interception.
  await serveInNamespace(stack.ns, outDir);
  browser = await stack.browser();
  for (const who of ["ana", "bia", "cid"] as const) pages[who] = await signIn(who);
}, 600_000);

afterAll(async () => {
  await stack?.stop();
  if (outDir) rmSync(outDir, { recursive: true, force: true });
}, 150_000);

it("a room of three shows three avatar tiles, and the user panel shows the call and its latency", async () => {
  for (const who of ["ana", "bia", "cid"] as const) await enterRoom(who);
  const ana = pages.ana;
  await ana.getByText("3 pessoas", { exact: true }).waitFor({ timeout: 90_000 });
  await until("three avatar tiles", async () => (await tiles(ana, "participant").count()) === 3);
  await ana.getByText(/^Em voz · \d+ ms$/).waitFor({ timeout: 90_000 });
  await ana.getByRole("toolbar", { name: "Controles da chamada" }).waitFor();
  await shot(ana, "room-view-avatars.png");
  await shot(pages.bia, "user-panel-in-call.png");
}, 480_000);

it("mute and deafen from the panel reach the service", async () => {
  const ana = pages.ana;
  await ana.getByRole("button", { name: "Mutar", exact: true }).click();
  await until("ana muted", async () => (await stateOf("ana"))?.muted);
  await ana.getByText("Mudo", { exact: true }).waitFor();
  await ana.getByRole("button", { name: "Ensurdecer", exact: true }).first().click();
  await until("ana deafened", async () => (await stateOf("ana"))?.deafened);
  await ana.getByText("Ensurdecido", { exact: true }).waitFor();
  // Hearing again takes the microphone back on too.
  await ana.getByRole("button", { name: "Voltar a ouvir", exact: true }).first().click();
  await until("ana back", async () => {
    const s = await stateOf("ana");
    return s && !s.muted && !s.deafened;
  });
}, 240_000);

it("a camera yields one video tile, and the others become chips", async () => {
  await pages.bia.getByRole("button", { name: "Ligar câmera" }).first().click();
  const ana = pages.ana;
  await until("one camera tile on ana's page", async () => (await tiles(ana, "participant").count()) === 1);
  await until("its video playing", async () =>
    ana.locator('[data-tile="participant"] video').evaluate((v: HTMLVideoElement) => v.videoWidth > 0),
  );
  expect(await ana.locator("[data-chip]").count()).toBe(2);
  await shot(ana, "room-view-camera.png");
}, 240_000);

it("a screen share shows Ao vivo, Assistir shows the video with its statistics, and the viewer zooms with the wheel and closes", async () => {
  const cid = pages.cid;
  // A retry finds the share already running, and maybe the viewer or full screen still open.
  await cid.evaluate(() => document.fullscreenElement && document.exitFullscreen());
  for (let i = 0; i < 2 && (await cid.getByRole("dialog", { name: "Sua tela" }).count()); i++)
    await cid.keyboard.press("Escape");
  if (!(await stateOf("cid").then((s) => (s as { sharing?: boolean } | undefined)?.sharing))) {
    await cid
      .getByRole("toolbar", { name: "Controles da chamada" })
      .getByRole("button", { name: "Compartilhar tela" })
      .click();
    const quality = cid.getByRole("dialog", { name: "Compartilhar tela" });
    await quality.getByRole("button", { name: "1080p" }).waitFor();
    await shot(cid, "share-quality-dialog.png");
    await quality.getByRole("button", { name: "Transmitir" }).click();
  }

  const ana = pages.ana;
  const watched = ana.locator('[data-tile="stream"] video');
  if (!(await watched.count())) {
    const live = ana.getByRole("button", { name: "Assistir a live de Cid" });
    await live.waitFor({ timeout: 90_000 });
    await live.getByText("Ao vivo").waitFor();
    await shot(ana, "room-view-live.png");
    await live.getByRole("button", { name: "Assistir", exact: true }).click();
  }
  await watched.waitFor({ timeout: 90_000 });
  await until("cid watched by ana at the service's word", async () =>
    cid
      .locator('[title^="Assistindo: "]')
      .getAttribute("title")
      .catch(() => null),
  );

  // Another person sees the stream's statistics on its tile, and in the viewer with frames coming.
  const statsLine = /^\d+p · (\d+) FPS( · \d+\.\d Mbps)?/;
  const anaStats = ana.locator('[data-tile="stream"] [data-stream-stats]');
  await until("the statistics of cid's stream on ana's tile", async () =>
    statsLine.test((await anaStats.textContent().catch(() => "")) ?? ""),
  );
  const anaViewer = ana.getByRole("dialog", { name: "Tela de Cid" });
  if (!(await anaViewer.count())) await watched.click();
  const viewerStats = anaViewer.locator("[data-stream-stats]");
  const seen = await until("the statistics in ana's viewer of cid's screen, with frames", async () => {
    const text = (await viewerStats.textContent().catch(() => "")) ?? "";
    return Number(statsLine.exec(text)?.[1] ?? 0) >= 1 && text;
  });
  console.log(`stream statistics in another person's viewer: ${seen}`);
  await ana.keyboard.press("Escape");
  await anaViewer.waitFor({ state: "detached" });

  // The sharer's own preview: the video with its statistics, and the viewer over it.
  const ownPreview = cid.locator('[data-tile="stream"] video');
  if (!(await ownPreview.count()))
    await cid
      .getByRole("button", { name: "Ver a prévia da sua live" })
      .getByRole("button", { name: "Ver prévia" })
      .click();
  const stats = cid.locator('[data-tile="stream"] [data-stream-stats]');
  await until("the stream's statistics", async () =>
    /^\d+p · \d+ FPS( · \d+\.\d Mbps)?/.test((await stats.textContent().catch(() => "")) ?? ""),
  );
  console.log(`stream statistics on the tile: ${await stats.textContent()}`);
  // Hovered, the controls share the bottom edge with the name tag and lie beside it, not over it.
  await cid.locator('[data-tile="stream"]').hover();
  const controls = cid.locator('[data-tile="stream"] [data-stream-controls]');
  await controls.waitFor();
  const tag = (await cid.locator('[data-tile="stream"] [data-name-tag]').boundingBox())!;
  const bar = (await controls.boundingBox())!;
  expect(tag.x + tag.width <= bar.x || bar.y + bar.height <= tag.y).toBe(true);
  await shot(cid, "room-view-own-preview.png");

  // A click opens the viewer once the double-click time has passed.
  await cid.locator('[data-tile="stream"] video').click();
  const viewer = cid.getByRole("dialog", { name: "Sua tela" });
  await viewer.waitFor();
  await viewer.getByText("clique para aproximar").waitFor();
  const video = viewer.locator("[data-viewer-video]");
  const box = (await video.boundingBox())!;
  await cid.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await cid.mouse.wheel(0, -200);
  await viewer.getByText("arraste para mover · 2 cliques voltam ao normal").waitFor();
  await shot(cid, "stream-viewer-zoomed.png");
  await cid.keyboard.press("Escape");
  await viewer.getByText("clique para aproximar").waitFor();
  await cid.keyboard.press("Escape");
  await viewer.waitFor({ state: "detached" });

  // A double-click takes the tile to full screen and opens no viewer.
  await cid.locator('[data-tile="stream"] video').dblclick();
  await until("the tile in full screen", async () =>
    cid.evaluate(() => document.fullscreenElement?.getAttribute("data-tile") === "stream"),
  );
  expect(await viewer.count()).toBe(0);
  await cid.evaluate(() => document.exitFullscreen());
}, 300_000);

it("the noise popover's test meter moves with the fake microphone; leaving the call closes it and stops the test", async () => {
  const ana = pages.ana;
  // The share and the camera are done with: their video would starve ana's page on a two-core machine.
  if ((await stateOf("cid"))?.roomId) {
    await pages.cid.getByRole("button", { name: "Desconectar" }).click({ timeout: 90_000 });
    await until("cid out of the room", async () => !(await stateOf("cid"))?.roomId);
  }
  const camera = pages.bia.getByRole("button", { name: "Desligar câmera" }).first();
  if (await camera.count()) await camera.click({ timeout: 90_000 });
  await until(
    "no video left on ana's page",
    async () => (await ana.locator("[data-tile] video").count()) === 0,
  );

  // A retry may find ana out of the call, or the popover still open.
  if (!(await stateOf("ana"))?.roomId) await enterRoom("ana");
  const popover = ana.getByRole("dialog", { name: "Supressão de ruído" });
  if (!(await popover.count()))
    await ana
      .getByRole("button", { name: "Supressão de ruído e teste do microfone" })
      .click({ timeout: 90_000 });
  const testButton = popover.getByRole("button", { name: "Testar" });
  if (await testButton.count()) await testButton.click({ timeout: 90_000 });
  const meter = popover.getByRole("meter");
  await until(
    "the meter lit by the microphone's tone",
    async () => Number(await meter.getAttribute("data-lit")) > 0,
  );
  await shot(ana, "noise-popover-testing.png");
  await ana.getByRole("button", { name: "Desconectar" }).click({ timeout: 90_000 });
  await popover.waitFor({ state: "detached" });
  await until("ana out of the room", async () => !(await stateOf("ana"))?.roomId);
  // Back in the call, the test is not running: the meter is dark and the button offers to start it.
  await enterRoom("ana");
  await ana
    .getByRole("button", { name: "Supressão de ruído e teste do microfone" })
    .click({ timeout: 90_000 });
  await testButton.waitFor({ timeout: 90_000 });
  expect(await meter.getAttribute("data-lit")).toBe("0");
}, 240_000);
