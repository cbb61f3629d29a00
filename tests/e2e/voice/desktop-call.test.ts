// A call in a direct conversation reaching the desktop program from a browser page: the program rings with its notice
// while its window sits in the tray, the notice brings the conversation up to answer it, both hear each other, and
// the call widget stands at the screen's right edge above other windows with both people; a call the caller gives
// up, or one nobody answers, stops ringing and leaves nobody in it.
import { spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { DesktopRoom, until } from "../lib/desktop-room.ts";
import { stopProcess } from "../lib/display.ts";
import { pageOfWindow } from "../lib/host-pages.ts";
import { startFakeNotifications, type FakeNotifications, type Notice } from "../lib/fake-notifications.ts";
import {
  closeWindow,
  managerStacking,
  netWmState,
  visibleWindows,
  windowGeometry,
  windowProperty,
  xdotool,
} from "../lib/x11.ts";

// The test screen is 1920 pixels wide at scale 1: the widget's place is 16 pixels in from its right edge.
const screenWidth = 1920;
const kRingNote = 1108.73; // the ring's upper note, in no other sound
const kRingBody = "Abra a conversa e toque em Entrar na chamada.";

let room: DesktopRoom;
let notifier: FakeNotifications | undefined;
let other: ChildProcess | undefined;
/** The conversation's id, which is also its call's room. */
let dmId: string | undefined;

const noticesShown = () => notifier!.shown();

/** How many rings the program has played. */
const rings = () =>
  room.desk.evaluate<number>(
    `window.audioOut.started.filter((n) => Math.round(n.freq * 100) / 100 === ${kRingNote}).length / 2`,
  );

/** Waits until the program has played no ring for a while longer than the ring's own period, and counts them. */
async function ringsOnceQuiet(): Promise<number> {
  let last = await rings();
  let since = Date.now();
  return until(
    "the ringing to stop",
    async () => {
      const now = await rings();
      if (now !== last) [last, since] = [now, Date.now()];
      return Date.now() - since > 6_000 && now;
    },
    120_000,
  );
}

/** Bia is in the conversation's call (the first time, the room she is in names it). */
const biaInCall = async () => {
  const roomId = (await room.stateOf("bia"))?.roomId;
  if (roomId && !Object.values(room.rooms).includes(roomId)) dmId ??= roomId;
  return roomId !== undefined && roomId === dmId;
};

/** The user clicks a notice. */
const clickNotice = (id: number) => notifier!.click(id);

/** Bia opens her conversation with Ana from the quick switcher and calls her. */
async function biaCalls(): Promise<void> {
  const page = room.biaPage;
  const search = page.getByPlaceholder("Pra onde vamos?");
  // An earlier try may have left the switcher open, where the shortcut would close it.
  if (!(await search.isVisible())) await page.keyboard.press("Control+k");
  await search.fill("Ana");
  await page.keyboard.press("Enter");
  await page.getByTitle("Ligar para Ana").click({ timeout: 90_000 });
  await until("bia in the call", biaInCall);
}

const biaHangsUp = () =>
  room.biaPage.getByRole("button", { name: "Sair da chamada" }).click({ timeout: 90_000 });

/** Neither is in a call, as after an earlier try of a case that stopped half-way, and no ring is left playing. */
async function noCall(): Promise<void> {
  const [ana, bia] = [await room.stateOf("ana"), await room.stateOf("bia")];
  if (bia?.roomId) await biaHangsUp();
  if (ana?.roomId) await room.clickDesk("Sair da chamada");
  await until("nobody in a call", async () => !(await room.stateOf("ana")) && !(await room.stateOf("bia")));
  if (ana || bia) await ringsOnceQuiet();
}

/** Bia calls, and the program rings with a new notice. */
async function biaCallsAnaRings(): Promise<Notice> {
  const [ringsBefore, noticesBefore] = [await rings(), (await noticesShown()).length];
  await biaCalls();
  await until("the program to ring", async () => (await rings()) > ringsBefore);
  return until("the ringing notice", async () =>
    (await noticesShown()).slice(noticesBefore).find((n) => n.summary === "Bia está te ligando"),
  );
}

/** A click on the ringing notice brings the conversation up, and Ana answers; gives the rings played by then. */
async function anaAnswers(notice: Notice): Promise<number> {
  await clickNotice(notice.id);
  await until(
    "the main window back",
    async () => (await visibleWindows(room.display, "Murvela")).length === 1,
  );
  await room.clickDesk("Entrar na chamada");
  await until("ana in the call", async () => (await room.stateOf("ana"))?.roomId === dmId, 180_000).catch(
    async (error: Error) => {
      const buttons = await room.desk.evaluate<string>(
        `[...document.querySelectorAll("button")].map((b) => b.textContent.trim()).filter(Boolean).join("|")`,
      );
      throw new Error(
        `${error.message}; bia ${JSON.stringify(await room.stateOf("bia"))}; buttons ${buttons}`,
      );
    },
  );
  return rings();
}

/** Both are in the conversation's call, as the first case leaves them; a later case's retry starts one again. */
async function inCall(): Promise<void> {
  const [ana, bia] = [await room.stateOf("ana"), await room.stateOf("bia")];
  if (dmId && ana?.roomId === dmId && bia?.roomId === dmId) return;
  await noCall();
  await anaAnswers(await biaCallsAnaRings());
}

/** Closes the program's main window, which goes to the tray. */
async function mainToTray(): Promise<void> {
  const [main] = await visibleWindows(room.display, "Murvela");
  if (main) await closeWindow(room.display, main);
  await until(
    "the main window in the tray",
    async () => (await visibleWindows(room.display, "Murvela")).length === 0,
  );
}

/** The window manager's stacking order of its windows, bottom first. */
const stacking = async (): Promise<number[]> => (await managerStacking(room.display)) ?? [];

beforeAll(async () => {
  room = await DesktopRoom.start({});
  // A notification server on the program's bus; it writes each notice it gets to a file.
  notifier = await startFakeNotifications(
    { ...room.display.env, ...room.tray.env },
    join(room.display.home, "notices.jsonl"),
  );
}, 480_000);

afterAll(async () => {
  widgetPage?.close();
  if (other) await stopProcess(other);
  await notifier?.stop();
  await room?.stop();
}, 150_000);

it("rings in the tray with its notice, which opens the conversation to answer; both hear each other", async () => {
  await noCall();
  await mainToTray();
  const notice = await biaCallsAnaRings();
  expect(notice.body).toBe(kRingBody);
  const answeredAt = await anaAnswers(notice);
  // A loaded machine may take minutes to get the media going.
  await until("the program to hear bia", async () => (await room.deskLevel()) > 0.01, 180_000);
  await until("bia to hear the program", async () => (await room.pageLevel(room.biaPage)) > 0.01, 180_000);
  await until("the tray in the call", async () => (await room.tray.tooltip()) === "Murvela — em sala");
  // Answering stops the ring at once.
  expect(await rings()).toBe(answeredAt);
}, 480_000);

let widgetPage: CdpPage | undefined;

/** The call widget's window and page. */
async function callWidget(): Promise<{ id: string; page: CdpPage }> {
  const id = await until(
    "the call widget",
    async () => (await visibleWindows(room.display, "Murvela — chamada"))[0],
  );
  widgetPage?.close();
  widgetPage = await pageOfWindow(room.program, "call-widget");
  return { id, page: widgetPage };
}

it("the call widget stands at the right edge above other windows, with both people and who is speaking", async () => {
  const { display } = room;
  await inCall();
  const { id: widgetId, page: widget } = await callWidget();
  const people = `[...document.querySelectorAll("[data-person]")]`;
  await widget.until(
    "both people in the widget",
    `${people}.map((p) => p.title).sort().join() === "Ana,Bia"`,
    90_000,
  );
  // The tone both microphones play makes both speak.
  await widget.until(
    "bia's speaking ring",
    `${people}.find((p) => p.title === "Bia").style.boxShadow.includes("rgb(76, 212, 122)")`,
    90_000,
  );

  await mainToTray();
  const place = await windowGeometry(display, widgetId);
  // The page sizes the window to its pill and keeps its top-left corner where the program put it.
  expect({ x: place.x, y: place.y }).toEqual({ x: screenWidth - 64 - 16, y: 160 });
  // All of the pill fits, its hide button too: the window took the column's size although the user cannot resize it.
  const column = await widget.evaluate<{ width: number; height: number }>(
    `(() => { const r = document.querySelector("[data-root=call-widget] > div").getBoundingClientRect(); return { width: Math.ceil(r.width), height: Math.ceil(r.height) }; })()`,
  );
  expect(column.height).toBeGreaterThan(120);
  await until("the window sized to the pill", async () => {
    const size = await windowGeometry(display, widgetId);
    return size.width === column.width && size.height === column.height;
  });
  expect(await netWmState(display, widgetId)).toContain("_NET_WM_STATE_ABOVE");

  // Another program's window over the same place, with the focus: the widget stays above it.
  if (other?.exitCode !== null)
    other = spawn(
      "xev",
      ["-name", "outra-janela", "-geometry", `400x400+${screenWidth - 300}+100`, "-event", "button"],
      {
        env: display.env,
        stdio: "ignore",
      },
    );
  const otherId = await until(
    "the other window",
    async () => (await visibleWindows(display, "outra-janela"))[0],
  );
  await xdotool(display, "windowactivate", "--sync", otherId);
  await until("both in the window manager's stack", async () => {
    const order = await stacking();
    return order.includes(Number(otherId)) && order.includes(Number(widgetId));
  });
  const order = await stacking();
  expect(order.indexOf(Number(widgetId))).toBeGreaterThan(order.indexOf(Number(otherId)));
}, 240_000);

it("its hide button closes it for the rest of the call, and hanging up ends the call on both sides", async () => {
  const { display } = room;
  await inCall();
  // A retry finds the widget already hidden if the first try got that far.
  if ((await visibleWindows(display, "Murvela — chamada")).length > 0) {
    const { id, page } = await callWidget();
    const hide = `document.querySelector('button[aria-label="Esconder até a próxima chamada"]')`;
    await page.until("the hide button", `!!${hide}`, 90_000);
    const button = await page.evaluate<{ x: number; y: number }>(
      `(() => { const r = ${hide}.getBoundingClientRect(); return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + r.height / 2) }; })()`,
    );
    // A real click on the widget, which acts on its page although another window has the focus.
    await xdotool(display, "mousemove", "--window", id, String(button.x), String(button.y), "click", "1");
    await until(
      "the widget to close",
      async () => (await visibleWindows(display, "Murvela — chamada")).length === 0,
    );
  }
  widgetPage?.close();
  widgetPage = undefined;

  // The call goes on and changes: the widget stays closed.
  if (!(await room.stateOf("bia"))?.muted)
    await room.biaPage.getByRole("button", { name: "Silenciar microfone" }).click({ timeout: 90_000 });
  await until("bia muted", async () => (await room.stateOf("bia"))?.muted);
  await room.onDesk("the program to show bia muted", `!!document.querySelector('[aria-label="Mudo"]')`);
  expect(await visibleWindows(display, "Murvela — chamada")).toEqual([]);
  expect((await room.stateOf("ana"))?.roomId).toBe(dmId);

  // Ana brings the window back from the tray and hangs up; Bia, alone in the call, is taken out of it.
  await room.tray.activate();
  await until("the main window back", async () => (await visibleWindows(display, "Murvela")).length === 1);
  if ((await room.stateOf("ana"))?.roomId) await room.clickDesk("Sair da chamada");
  await until("ana out of the call", async () => (await room.stateOf("ana")) === undefined);
  await until("the tray back to idle", async () => (await room.tray.tooltip()) === "Murvela");
  await until("bia out of the call", async () => (await room.stateOf("bia")) === undefined, 120_000);
  await room.biaPage.getByTitle("Ligar para Ana").waitFor({ timeout: 90_000 });
  await room.onDesk(
    "the call button to read Ligar again",
    `!!document.querySelector('button[title="Ligar para Bia"]')`,
  );
}, 300_000);

it("a call the caller gives up stops ringing at the next ring", async () => {
  await noCall();
  const before = await rings();
  await biaCalls();
  await until("the program to ring", async () => (await rings()) > before);
  await biaHangsUp();
  await until("bia out of the call", async () => (await room.stateOf("bia")) === undefined);
  const atHangUp = await rings();
  // At most one more ring, one already due when the hang-up arrived; far fewer than 30 s of ringing.
  expect(await ringsOnceQuiet()).toBeLessThanOrEqual(atHangUp + 1);
  await room.onDesk(
    "the call button to read Ligar",
    `!!document.querySelector('button[title="Ligar para Bia"]')`,
  );
}, 240_000);

it("a call nobody answers rings on in the tray, then stops and takes the caller out, leaving nobody in it", async () => {
  await noCall();
  await mainToTray();
  const before = await rings();
  await biaCalls();
  await until("the program to ring", async () => (await rings()) > before);
  // The ring gives up after 30 s, and the caller alone in the call a little later.
  await until("bia out of the call", async () => (await room.stateOf("bia")) === undefined, 150_000);
  const rang = (await ringsOnceQuiet()) - before;
  // Every 2 s for 30 s and the first at once: the page in the tray keeps its timers, so it is not one ring or two.
  expect(rang).toBeGreaterThanOrEqual(8);
  expect(rang).toBeLessThanOrEqual(16);
  expect((await room.stateOf("ana"))?.roomId).toBeUndefined();
  await room.onDesk(
    "the call button to read Ligar",
    `!!document.querySelector('button[title="Ligar para Bia"]')`,
  );
}, 300_000);
