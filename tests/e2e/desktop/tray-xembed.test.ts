import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { pageOfWindow, shellRoundTrip } from "../lib/host-pages.ts";
import { kFirstPageMs, waitFor } from "../lib/ports.ts";
import { startXEmbedTray, type XEmbedTray } from "../lib/tray-host.ts";
import { closeWindow, isViewable, visibleWindows, windowGeometry, xdotool } from "../lib/x11.ts";

let display: Display;
let tray: XEmbedTray;
let program: DesktopProgram;
let main: CdpPage;
let mainId: string;

const mapped = (id: string) => isViewable(display, id);

beforeAll(async () => {
  display = await startDisplay();
  tray = await startXEmbedTray(display.env);
  // No session bus, so no StatusNotifier host: the icon docks in the XEmbed tray.
  program = await startDesktop(display, { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" });
  main = await pageOfWindow(program, "main");
  mainId = await waitFor("the main window", async () => {
    for (const id of await visibleWindows(display, "Murvela")) {
      if ((await windowGeometry(display, id)).width > 200) return id; // the docked icon may carry the name too
    }
    return undefined;
  }, kFirstPageMs);
});
afterAll(async () => {
  main?.close();
  await program?.stop();
  await tray?.stop();
  await display?.stop();
});

it("in an XEmbed tray, the release of a left click on the icon brings the closed main window back", async () => {
  const icon = await tray.iconCentre();
  await closeWindow(display, mainId);
  await waitFor("the main window to hide", async () => ((await mapped(mainId)) ? undefined : true));

  await xdotool(display, "mousemove", String(icon.x), String(icon.y), "mousedown", "1");
  await shellRoundTrip(main);
  expect(await mapped(mainId)).toBe(false); // the press alone does nothing
  await xdotool(display, "mouseup", "1");
  await waitFor("the main window to show", async () => ((await mapped(mainId)) ? true : undefined));
});
