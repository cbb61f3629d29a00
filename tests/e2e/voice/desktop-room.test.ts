// The desktop program in a voice room beside a browser page of another person: both hear each other; the tray and
// the process priority follow the call; the bound keys and mouse buttons work in the call while another window has
// the focus, and so does the overlay's key; a game the program's user runs shows on the other side.
import { spawn, type ChildProcess } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, beforeAll, it } from "vitest";
import { DesktopRoom, keyBind, until } from "../lib/desktop-room.ts";
import { stopProcess } from "../lib/display.ts";
import { pageOfWindow } from "../lib/host-pages.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

let room: DesktopRoom;
let other: ChildProcess | undefined;
let game: ChildProcess | undefined;
let gameDir: string | undefined;

/** The program's nice value, from /proc. */
const niceOf = (pid: number) => Number(readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1]!.split(" ")[16]);

beforeAll(async () => {
  // Mute on a key, deafen on the forward mouse button, the overlay on a key.
  room = await DesktopRoom.start({
    toggleMute: keyBind("KeyM", "M"),
    toggleDeafen: { type: "mouse", button: 4, label: "Mouse 5" },
    toggleOverlay: keyBind("KeyO", "O"),
  });
}, 480_000);

afterAll(async () => {
  if (game) await stopProcess(game);
  if (gameDir) rmSync(gameDir, { recursive: true, force: true });
  if (other) await stopProcess(other);
  await room?.stop();
}, 150_000);

it("joins the room with a browser page and both hear each other; tray and priority follow the call", async () => {
  await until("the tray's idle text", async () => (await room.tray.tooltip()) === "Murvela");
  const pid = room.program.process.pid!;
  const niceBefore = niceOf(pid);

  await room.joinSalaFromDesk();
  await room.joinSalaFromPage(room.biaPage);
  await until("bia in the same room", async () => (await room.stateOf("bia"))?.roomId === room.rooms.Sala);
  await until("the program to hear bia", async () => (await room.deskLevel()) > 0.01);
  await until("bia to hear the program", async () => (await room.pageLevel(room.biaPage)) > 0.01);

  await until("the tray to say so", async () => (await room.tray.tooltip()) === "Murvela — em sala");
  await until("the program's priority raised", async () => niceOf(pid) < niceBefore);
}, 240_000);

/** Focuses a window of another program, so that only global binds can reach the call. */
async function focusOther(): Promise<void> {
  const { display } = room;
  other ??= spawn("xev", ["-name", "outra-janela", "-geometry", "200x200+100+500", "-event", "button"], {
    env: display.env,
    stdio: "ignore",
  });
  const id = await until("the other window", async () => (await visibleWindows(display, "outra-janela"))[0]);
  await xdotool(display, "windowactivate", "--sync", id);
  await xdotool(display, "mousemove", "--window", id, "40", "40");
}

/** Mute toggled by `toggle` (over another window) reaches the service, the other side and the tray. */
async function muteAndBack(toggle: () => Promise<unknown>): Promise<void> {
  await toggle();
  await until("ana muted at the service", async () => (await room.stateOf("ana"))?.muted);
  await until("bia to stop hearing the program", async () => (await room.pageLevel(room.biaPage)) < 0.002);
  await until("the tray to show the mute", async () => (await room.tray.tooltip()) === "Murvela — mudo");
  await toggle();
  await until("ana unmuted at the service", async () => (await room.stateOf("ana"))?.muted === false);
  await until("bia to hear the program again", async () => (await room.pageLevel(room.biaPage)) > 0.01);
  await until("the tray back in the call", async () => (await room.tray.tooltip()) === "Murvela — em sala");
}

it("the bound key mutes and the bound mouse button deafens the call while another window has the focus", async () => {
  const { display } = room;
  await focusOther();
  await muteAndBack(() => xdotool(display, "key", "ctrl+shift+m"));

  await xdotool(display, "click", "9");
  await until("ana deafened at the service", async () => (await room.stateOf("ana"))?.deafened);
  await until("the program to hear nothing", async () => (await room.deskLevel()) < 0.002);
  await xdotool(display, "click", "9");
  await until("ana back at the service", async () => {
    const state = await room.stateOf("ana");
    return state && !state.deafened && !state.muted;
  });
  await until("the program to hear bia again", async () => (await room.deskLevel()) > 0.01);
}, 240_000);

it("the back mouse button recorded for mute in the settings mutes the call over another window", async () => {
  const { desk, display } = room;
  const muteRow = `[...document.querySelectorAll("div")].find((d) => d.firstElementChild?.textContent === "Mutar/desmutar microfone" && d.parentElement.querySelector("button"))?.parentElement`;
  await desk.evaluate(`document.querySelector('button[aria-label="Configurações"]').click()`);
  await room.clickDesk("Atalhos");
  await room.onDesk("the mute row", `!!${muteRow}`);
  await desk.evaluate(`[...${muteRow}.querySelectorAll("button")].find((b) => b.textContent === "Gravar").click()`);
  await room.onDesk("the recorder", `document.body.innerText.includes("Pressione tecla ou mouse")`);
  // The back button pressed over the program's own window is what the recorder takes.
  const [window] = await visibleWindows(display, "Murvela");
  await xdotool(display, "windowactivate", "--sync", window!);
  await xdotool(display, "mousemove", "--window", window!, "300", "300");
  await xdotool(display, "click", "8");
  await room.onDesk("the button on the mute row", `${muteRow}.textContent.includes("Mouse 4")`);
  await desk.press("Escape", "Escape", 27);
  await room.onDesk(
    "the settings to close",
    `![...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Atalhos")`,
  );

  await focusOther();
  await muteAndBack(() => xdotool(display, "click", "8"));
}, 240_000);

it("the overlay's key over another window shows the quests of the server open in the program", async () => {
  const { display, program } = room;
  await room.addQuest("Achar o relógio na alfândega");
  await focusOther();
  await xdotool(display, "key", "ctrl+shift+o");
  await until("the overlay window", async () => (await visibleWindows(display, "Murvela — missões"))[0]);
  const overlay = await pageOfWindow(program, "overlay");
  try {
    await overlay.until(
      "the server's quest in the overlay",
      `document.body.innerText.includes("Gatos") && document.body.innerText.includes("Achar o relógio na alfândega")`,
      90_000,
    );
    await xdotool(display, "key", "ctrl+shift+o");
    // Hiding it closes its window.
    await until("the overlay to go", async () => (await visibleWindows(display, "Murvela — missões")).length === 0);
  } finally {
    overlay.close();
  }
}, 240_000);

it("a game the program's user runs shows on the other side", async () => {
  // A process whose executable is named after a row of the game table.
  gameDir = mkdtempSync(join(tmpdir(), "murvela-game-"));
  copyFileSync("/bin/sleep", join(gameDir, "cs2"));
  game = spawn(join(gameDir, "cs2"), ["600"], { stdio: "ignore" });
  // Found at the next round of the detection, every 30 s.
  await until("bia to see the game", () =>
    room.biaPage.evaluate(() => document.body.innerText.includes("Counter-Strike 2")),
  );
}, 120_000);
