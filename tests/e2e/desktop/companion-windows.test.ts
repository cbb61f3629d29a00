import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { invoke, pageOfWindow } from "../lib/host-pages.ts";
import { waitFor } from "../lib/ports.ts";
import {
  allWindows,
  managerStacking,
  netWmState,
  visibleWindows,
  windowGeometry,
  xdotool,
} from "../lib/x11.ts";

// The test screen is 1920 pixels wide at scale 1: companion windows sit 16 pixels from its right edge.
const screenWidth = 1920;

let display: Display;
let program: DesktopProgram;
let main: CdpPage;

const count = async (title: string, visibleOnly = true) =>
  (await (visibleOnly ? visibleWindows : allWindows)(display, title)).length;
const until = (what: string, check: () => Promise<boolean>) =>
  waitFor(what, async () => ((await check()) ? true : undefined));

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
  main = await pageOfWindow(program, "main");
});
afterAll(async () => {
  main?.close();
  await program?.stop();
  await display?.stop();
});

describe("companion windows", () => {
  it("show_call_widget twice leaves one call widget at the top right, above the others and off the taskbar", async () => {
    const focused = await xdotool(display, "getwindowfocus");
    await invoke(main, "show_call_widget");
    await invoke(main, "show_call_widget");
    const ids = await visibleWindows(display, "Murvela — chamada");
    expect(await xdotool(display, "getwindowfocus")).toBe(focused); // it appears without taking the focus
    expect(ids).toHaveLength(1);
    expect(await windowGeometry(display, ids[0])).toEqual({
      x: screenWidth - 64 - 16,
      y: 160,
      width: 64,
      height: 120,
    });
    const state = await netWmState(display, ids[0]);
    expect(state).toContain("_NET_WM_STATE_ABOVE");
    expect(state).toContain("_NET_WM_STATE_SKIP_TASKBAR");
  });

  it("hide_call_widget answers once the widget has gone, and at once when there is none", async () => {
    await invoke(main, "hide_call_widget");
    expect(await count("Murvela — chamada", false)).toBe(0);
    await expect(invoke(main, "hide_call_widget")).resolves.toBeNull();
  });

  it("toggle_overlay twice opens and then closes the overlay", async () => {
    await invoke(main, "toggle_overlay");
    const ids = await visibleWindows(display, "Murvela — missões");
    expect(ids).toHaveLength(1);
    expect(await windowGeometry(display, ids[0])).toEqual({
      x: screenWidth - 300 - 16,
      y: 64,
      width: 300,
      height: 360,
    });
    await invoke(main, "toggle_overlay");
    await until("the overlay to close", async () => (await count("Murvela — missões", false)) === 0);
  });

  it("the overlay opened while the call widget is shown stays behind it", async () => {
    await invoke(main, "show_call_widget");
    await invoke(main, "toggle_overlay");
    const [widget] = await visibleWindows(display, "Murvela — chamada");
    const [overlay] = await visibleWindows(display, "Murvela — missões");
    await until("the call widget to stand in front of the overlay", async () => {
      const stacking = (await managerStacking(display)) ?? [];
      return stacking.indexOf(Number(widget)) > stacking.indexOf(Number(overlay));
    });
    await invoke(main, "toggle_overlay");
    await invoke(main, "hide_call_widget");
    await until("the overlay to close", async () => (await count("Murvela — missões", false)) === 0);
  });

  it("the party widget exists hidden from the start, and its page shows it without a taskbar entry", async () => {
    const party = await pageOfWindow(program, "party-widget");
    expect(await party.evaluate("document.visibilityState")).toBe("hidden");
    expect(await count("Murvela — grupo")).toBe(0);
    await invoke(party, "plugin:window|show");
    await until("the party widget to show", async () => (await count("Murvela — grupo")) === 1);
    const [id] = await visibleWindows(display, "Murvela — grupo");
    expect(await netWmState(display, id)).toContain("_NET_WM_STATE_SKIP_TASKBAR");
    expect(await windowGeometry(display, id)).toEqual({
      x: screenWidth - 300 - 16,
      y: 64,
      width: 300,
      height: 320,
    });
    party.close();
  });
});
