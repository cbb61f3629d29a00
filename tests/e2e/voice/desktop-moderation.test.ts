// The desktop program in a voice room with the server's owner in a browser page: her moderator's move, server mute
// and disconnect from the room's member menu act on the program, and a second device of the same person takes the
// call over from it.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, it } from "vitest";
import { DesktopRoom, until } from "../lib/desktop-room.ts";

let room: DesktopRoom;

beforeAll(async () => {
  room = await DesktopRoom.start({});
}, 480_000);

afterAll(async () => {
  await room?.stop();
}, 150_000);

/** Bia right-clicks Ana in the sidebar's room list and picks an item of her menu. */
async function moderate(page: Page, item: string): Promise<void> {
  await page
    .locator("li")
    .filter({ has: page.getByText("Ana", { exact: true }) })
    .first()
    .click({ button: "right" });
  await page.getByRole("menuitem", { name: item, exact: true }).click();
}

it("the owner's move, server mute and disconnect from her member menu act on the program", async () => {
  const { biaPage, tray } = room;
  await room.joinSalaFromDesk();
  await until("the tray in the call", async () => (await tray.tooltip()) === "Murvela — em sala");

  await moderate(biaPage, "Outra");
  await until("ana moved", async () => (await room.stateOf("ana"))?.roomId === room.rooms.Outra);
  await moderate(biaPage, "Mutar no servidor");
  await until("ana muted by the moderator", async () => (await room.stateOf("ana"))?.muted);
  await until("the tray to show the mute", async () => (await tray.tooltip()) === "Murvela — mudo");
  await moderate(biaPage, "Desmutar no servidor");
  await until("ana unmuted by the moderator", async () => (await room.stateOf("ana"))?.muted === false);
  await until("the tray back in the call", async () => (await tray.tooltip()) === "Murvela — em sala");
  await moderate(biaPage, "Desconectar da sala");
  await until("ana out of every room", async () => (await room.stateOf("ana")) === undefined);
  await until("the tray back to idle", async () => (await tray.tooltip()) === "Murvela");
}, 240_000);

it("a second device of the same person takes the call over", async () => {
  await room.joinSalaFromDesk();
  const second = await room.signInPage("ana");
  await room.joinSalaFromPage(second);
  await room.onDesk("the takeover alert", `document.body.innerText.includes("Chamada em outro aparelho")`);
  await until(
    "ana still in the room, on the second device",
    async () => (await room.stateOf("ana"))?.roomId === room.rooms.Sala,
  );
  await until("the tray back to idle", async () => (await room.tray.tooltip()) === "Murvela");
}, 240_000);
