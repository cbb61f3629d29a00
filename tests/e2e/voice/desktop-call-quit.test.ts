// A quit during a call, on a desktop whose tray is an XEmbed one: the program leaves the call and ends with status
// 0 (the tray icon's teardown crashed every such quit).
import { afterAll, beforeAll, expect, it } from "vitest";
import { DesktopRoom, until } from "../lib/desktop-room.ts";
import { ended } from "../lib/processes.ts";

let room: DesktopRoom;

beforeAll(async () => {
  room = await DesktopRoom.start({}, { biaSignsIn: false, xembedTray: true });
}, 480_000);

afterAll(async () => {
  await room?.stop();
}, 150_000);

it("a termination request in a call ends the program with status 0", async () => {
  await room.xembedTray!.iconCentre(); // the icon is docked
  await room.joinSalaFromDesk();
  await room.onDesk(
    "the call connected",
    `!!document.querySelector('[aria-label="Sair da sala"]') && !document.body.textContent.includes("Conectando…")`,
  );
  room.program.process.kill("SIGTERM");
  expect(await ended(room.program.process)).toBe(0);
}, 240_000);
