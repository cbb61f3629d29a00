// Two people in the whole app, in chromium against the local service and media server inside a network namespace of
// the test's own: they join a voice room from the quick switcher and hear each other, mute and deafen reach the
// service's voice states, a moderator's disconnect takes one out, and a second device takes the call over.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { keyBind } from "../lib/keybinds.ts";
import { type MediaApp, startMediaApp } from "../lib/media-app.ts";
import type { MediaStack } from "../lib/media-stack.ts";
import * as accounts from "../lib/people.ts";
import { waitFor } from "../lib/ports.ts";
import { kQuietStart } from "../lib/web-stack.ts";

const people = { ana: accounts.ana, bia: accounts.bia };
type Who = keyof typeof people;

// Each page starts without the season decor and the style chooser, with mute and deafen on keys.
const PAGE_SETUP = `${kQuietStart}
  localStorage.setItem("dravo.keybinds", ${JSON.stringify(
    JSON.stringify({ toggleMute: keyBind("KeyM", "M"), toggleDeafen: keyBind("KeyD", "D") }),
  )});
`;

let app: MediaApp;
let stack: MediaStack;
let ids: Record<string, string>;
let serverId: string;
let ana: Page;
let bia: Page;

const until = <T>(what: string, probe: () => Promise<T | undefined | false | null>) =>
  waitFor(what, async () => (await probe()) || undefined, 90_000) as Promise<T>;

const level = (page: Page) => page.evaluate(() => (window as any).audioOut.level() as number);
const notes = (page: Page) =>
  page.evaluate(
    () => (window as any).audioOut.started.map((n: any) => Math.round(n.freq * 100) / 100) as number[],
  );

const stateOf = async (who: Who) => (await app.voiceStates()).find((v) => v.userId === ids[who]);
async function signIn(who: Who): Promise<Page> {
  const page = await app.signIn(people[who], PAGE_SETUP);
  // A page playing two calls' sound on a starved two-core machine can take long to answer a click.
  page.setDefaultTimeout(90_000);
  return page;
}

/** The quick switcher, as a user opens a voice room with it. */
async function joinSala(page: Page): Promise<void> {
  await page.keyboard.press("Control+k");
  await page.getByPlaceholder("Pra onde vamos?").fill("Sala");
  await page.keyboard.press("Enter");
}

/** A key pressed on the page itself, outside any text field. */
async function press(page: Page, keys: string): Promise<void> {
  await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
  await page.keyboard.press(keys);
}

beforeAll(async () => {
  app = await startMediaApp("calls-page", {
    users: [people.ana, people.bia],
    servers: [{ name: "Gatos", owner: "bia", members: ["ana"], textChannels: ["geral"] }],
  });
  ({ stack, ids } = app);
  serverId = app.serverIds[0]!;
  ana = await signIn("ana");
  bia = await signIn("bia");
}, 480_000);

afterAll(async () => {
  await app?.stop();
}, 150_000);

it("both join the room from the switcher and hear each other; the first hears the second come in", async () => {
  await joinSala(ana);
  await until("ana in the room", async () => (await stateOf("ana"))?.roomId).catch((e) => {
    console.error(stack.mediaLog.join("").slice(-3000));
    throw e;
  });
  await joinSala(bia);
  await until(
    "bia in the same room",
    async () => (await stateOf("bia"))?.roomId === (await stateOf("ana"))?.roomId,
  );
  await until("ana to hear bia", async () => (await level(ana)) > 0.01);
  await until("bia to hear ana", async () => (await level(bia)) > 0.01);
  // The join sound, E6 then B5, on ana's page twice: her own join, then bia's.
  await until(
    "ana to play the join sound for bia",
    async () => (await notes(ana)).filter((n) => n === 1318.51).length >= 2,
  );
}, 240_000);

/**
 * The loudest of 16 reads of a page's played level, 50 ms apart in the page: the sound arrives with gaps on a loaded
 * machine, which pull a mean down but leave the tone's full level among the reads.
 */
const playedPeak = (page: Page) =>
  page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        let peak = 0;
        let reads = 0;
        const timer = setInterval(() => {
          peak = Math.max(peak, (window as any).audioOut.level() as number);
          if (++reads < 16) return;
          clearInterval(timer);
          resolve(peak);
        }, 50);
      }),
  );

/**
 * A page's played level once it holds still: runs of reads until the last five, some four seconds, lie within a
 * tenth of each other, and their mean. After a join or a change the sender's gain control and a starved playback
 * move the level for a while, and a level read then does not compare with one read later.
 */
async function steadyLevel(page: Page, what: string): Promise<number> {
  const runs: number[] = [];
  const settled = await waitFor(
    what,
    async () => {
      runs.push(await playedPeak(page));
      const last = runs.slice(-5);
      const low = Math.min(...last);
      const high = Math.max(...last);
      if (last.length < 5 || low < 0.005 || high - low > high / 10) return undefined;
      return last.reduce((sum, run) => sum + run, 0) / last.length;
    },
    240_000,
  );
  console.log(`${what}: ${settled.toFixed(4)} after ${runs.map((run) => run.toFixed(4)).join(" ")}`);
  return settled;
}

/** Ana's menu on bia's tile, with its volume slider. */
async function biasMenu() {
  await ana.locator('[data-tile="participant"][aria-label="Bia"]').click({ button: "right" });
  return ana.getByRole("slider", { name: "Volume de Bia" });
}

/** Moves the slider with its keys, 5 % a press; a press can take seconds on a starved page. */
async function slideTo(slider: Locator, percent: number): Promise<void> {
  await waitFor(
    `the slider at ${percent} %`,
    async () => {
      const now = Number(await slider.inputValue());
      if (now !== percent) await slider.press(now < percent ? "ArrowRight" : "ArrowLeft");
      return now === percent || undefined;
    },
    300_000,
  );
}

it("bia's volume at 150 % in ana's menu plays her louder than at 100 %, and silenced not at all", async () => {
  // A retry finds bia where the first try left her: her menu open, silenced, or louder than her 100 %.
  const menu = ana.getByRole("menu");
  if (await menu.count()) {
    await ana.keyboard.press("Escape");
    await menu.waitFor({ state: "detached" });
  }
  let slider = await biasMenu();
  const unsilence = ana.getByRole("menuitem", { name: "Tirar silêncio" });
  if (await unsilence.count()) await unsilence.click();
  else await slideTo(slider, 100);
  await ana.keyboard.press("Escape");
  await slider.waitFor({ state: "detached" });

  await until("ana to hear bia", async () => (await level(ana)) > 0.01);
  const full = await steadyLevel(ana, "bia's level at 100 %");
  slider = await biasMenu();
  await slideTo(slider, 150);
  await ana.keyboard.press("Escape");
  await slider.waitFor({ state: "detached" });
  expect(await ana.evaluate(() => JSON.parse(localStorage.getItem("dravo.volumes") ?? "{}"))).toEqual({
    [ids.bia!]: 1.5,
  });
  expect(await steadyLevel(ana, "bia's level at 150 %")).toBeGreaterThan(full * 1.25);

  await biasMenu();
  await ana.getByRole("menuitem", { name: "Silenciar" }).click();
  await until("bia silent", async () => (await playedPeak(ana)) < 0.002);
  await ana.getByRole("menuitem", { name: "Tirar silêncio" }).click();
  expect(await slider.inputValue()).toBe("100");
  await ana.keyboard.press("Escape");
  await until("bia heard again at 100 %", async () => (await level(ana)) > 0.01);
}, 720_000);

it("mute and deafen from the keys reach the service, and the other side goes quiet", async () => {
  await press(ana, "Control+Shift+KeyM");
  await until("ana muted at the service", async () => (await stateOf("ana"))?.muted);
  await until("bia to stop hearing ana", async () => (await level(bia)) < 0.002);
  await press(ana, "Control+Shift+KeyM");
  await until("ana unmuted at the service", async () => (await stateOf("ana"))?.muted === false);
  await until("bia to hear ana again", async () => (await level(bia)) > 0.01);

  await press(ana, "Control+Shift+KeyD");
  await until("ana deafened at the service", async () => {
    const state = await stateOf("ana");
    return state?.deafened && state.muted;
  });
  await until("ana to hear nothing", async () => (await level(ana)) < 0.002);
  // Unmuting while deafened undeafens too.
  await press(ana, "Control+Shift+KeyM");
  await until("ana back at the service", async () => {
    const state = await stateOf("ana");
    return state && !state.deafened && !state.muted;
  });
  await until("ana to hear bia again", async () => (await level(ana)) > 0.01);
}, 240_000);

it("a moderator's disconnect takes ana out, and bia hears her leave", async () => {
  const before = (await notes(bia)).filter((n) => n === 659.25).length;
  const injected = await stack.serviceRequest("POST", "/test/inject", {
    userId: ids.ana,
    frame: { t: "moderation", d: { serverId, action: "disconnect", byName: "Bia" } },
  });
  expect(injected.status).toBe(200);
  await until("ana out of the room", async () => (await stateOf("ana")) === undefined);
  await until(
    "bia to play the leave sound",
    async () => (await notes(bia)).filter((n) => n === 659.25).length > before,
  );
  expect(await ana.evaluate(() => document.querySelectorAll("[data-dravo-audio]").length)).toBe(0);
}, 240_000);

it("bia's second device takes the call over and the first says why", async () => {
  const second = await signIn("bia");
  await joinSala(second);
  await bia.getByText("Chamada em outro aparelho").waitFor({ timeout: 90_000 });
  await bia
    .getByText(
      "Você entrou na chamada por outro aparelho, então saímos da sala aqui. Só dá para estar em uma chamada por vez.",
    )
    .waitFor();
  await until("bia still in the room, on the second device", async () => (await stateOf("bia"))?.roomId);
  await until(
    "the first device to have left the media room",
    async () => (await bia.evaluate(() => document.querySelectorAll("[data-dravo-audio]").length)) === 0,
  );
}, 240_000);
