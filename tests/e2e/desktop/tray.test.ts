import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { invoke, pageOfWindow, shellRoundTrip } from "../lib/host-pages.ts";
import { waitFor } from "../lib/ports.ts";
import { startTrayHost, type TrayHost } from "../lib/tray-host.ts";
import { closeWindow, visibleWindows } from "../lib/x11.ts";

let display: Display;
let host: TrayHost;
let program: DesktopProgram;
let main: CdpPage;

const mainHidden = async () => (await visibleWindows(display, "Murvela")).length === 0;

// The way a user hides it: closing the main window only hides it.
async function hideMain(): Promise<void> {
  const [id] = await visibleWindows(display, "Murvela");
  await closeWindow(display, id);
  await waitFor("the main window to hide", async () => ((await mainHidden()) ? true : undefined));
}

beforeAll(async () => {
  display = await startDisplay();
  host = await startTrayHost(display.env);
  program = await startDesktop(display, host.env);
  main = await pageOfWindow(program, "main");
  await waitFor("the main window", async () => ((await mainHidden()) ? undefined : true));
});
afterAll(async () => {
  main?.close();
  await program?.stop();
  await host?.stop();
  await display?.stop();
});

describe("tray icon", () => {
  it("shows the icon with the plain tooltip and the two-item menu", async () => {
    expect(await host.tooltip()).toBe("Murvela");
    expect(await host.menuLabels()).toEqual(["Abrir a Murvela", "Sair"]);
  });

  it("follows the voice status in its tooltip, by the exact status word", async () => {
    const steps: [string, string][] = [
      ["muted", "Murvela — mudo"],
      ["connected", "Murvela — em sala"],
      ["idle", "Murvela"],
      ["muted", "Murvela — mudo"],
      ["Muted", "Murvela"],
    ];
    for (const [status, tooltip] of steps) {
      await invoke(main, "set_tray_status", { status });
      expect(await host.tooltip()).toBe(tooltip);
    }
  });

  it("a right click leaves the hidden main window hidden; a left click shows it", async () => {
    await hideMain();
    await host.contextMenu();
    await shellRoundTrip(main);
    expect(await mainHidden()).toBe(true);
    await host.activate();
    await waitFor("the main window to show", async () => ((await mainHidden()) ? undefined : true));
  });

  it('"Abrir a Murvela" shows the hidden main window', async () => {
    await hideMain();
    await host.clickMenuItem("Abrir a Murvela");
    await waitFor("the main window to show", async () => ((await mainHidden()) ? undefined : true));
  });

  it('"Sair" ends the program with code 0 while the main window is hidden', async () => {
    await hideMain();
    const exited = new Promise<number | null>((resolve) =>
      program.process.once("exit", (code) => resolve(code)),
    );
    await host.clickMenuItem("Sair");
    expect(await exited).toBe(0);
  });
});
