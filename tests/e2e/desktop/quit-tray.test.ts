// Every way of quitting the program ends it with status 0 on a desktop with either kind of tray (an XEmbed
// tray crashed every quit in the tray icon's teardown), and what the page wrote last, to its local storage and
// to prefs.json, is there at the next start.
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { invoke, pageOfWindow } from "../lib/host-pages.ts";
import { waitFor } from "../lib/ports.ts";
import { ended } from "../lib/processes.ts";
import { startTrayHost, startXEmbedTray } from "../lib/tray-host.ts";
import { closeWindow, isViewable, visibleWindows, windowGeometry } from "../lib/x11.ts";

interface Tray {
  /** What the program needs to show its icon in this tray. */
  env: NodeJS.ProcessEnv;
  /** The tray menu's "Sair". */
  quitFromMenu(): Promise<void>;
  stop(): Promise<void>;
}

const trays: [string, (display: Display) => Promise<Tray>][] = [
  [
    "an XEmbed tray",
    async (display) => {
      const tray = await startXEmbedTray(display.env);
      // No session bus, so no StatusNotifier host: the icon docks in the XEmbed tray.
      return {
        env: { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent" },
        quitFromMenu: () => tray.clickMenuItem(2, 2),
        stop: () => tray.stop(),
      };
    },
  ],
  [
    "a StatusNotifier host",
    async (display) => {
      const host = await startTrayHost(display.env);
      return {
        env: host.env,
        // Until this run's icon has registered, the last one on the bus is the run before's, which is gone.
        quitFromMenu: async () => {
          await waitFor("this run's tray icon", () =>
            host.clickMenuItem("Sair").then(
              () => true,
              () => undefined,
            ),
          );
        },
        stop: () => host.stop(),
      };
    },
  ],
];

type Quit = (program: DesktopProgram, tray: Tray, display: Display) => Promise<void>;

const signal =
  (name: NodeJS.Signals): Quit =>
  async (program) => {
    program.process.kill(name);
  };

const ways: [string, Quit][] = [
  ["SIGTERM", signal("SIGTERM")],
  ["SIGINT", signal("SIGINT")],
  ["SIGHUP", signal("SIGHUP")],
  ['"Sair"', (_program, tray) => tray.quitFromMenu()],
  [
    "the window closed, then SIGTERM",
    async (program, _tray, display) => {
      const id = await waitFor("the main window", async () => {
        for (const window of await visibleWindows(display, "Murvela"))
          if ((await windowGeometry(display, window)).width > 200) return window; // not the docked icon
        return undefined;
      });
      await closeWindow(display, id);
      await waitFor("the main window to hide", async () =>
        (await isViewable(display, id)) ? undefined : true,
      );
      program.process.kill("SIGTERM");
    },
  ],
];

const kLastWrite = "murvela-teste.ultima-saida";

async function prefsFile(display: Display): Promise<Record<string, unknown>> {
  const text = await readFile(join(display.env.XDG_DATA_HOME!, "com.dravo.desktop", "prefs.json"), "utf8");
  return JSON.parse(text) as Record<string, unknown>;
}

/** Writes the round's name to local storage and, saved, to prefs.json, right before the quit. */
async function writeLast(page: CdpPage, way: string): Promise<void> {
  const rid = await invoke<number>(page, "plugin:store|load", { path: "prefs.json" });
  await invoke(page, "plugin:store|set", { rid, key: kLastWrite, value: way });
  await invoke(page, "plugin:store|save", { rid });
  await page.evaluate(`localStorage.setItem(${JSON.stringify(kLastWrite)}, ${JSON.stringify(way)}); true`);
}

describe.each(trays)("with %s", (_name, startTray) => {
  let display: Display;
  let tray: Tray;
  let program: DesktopProgram | undefined;

  beforeAll(async () => {
    display = await startDisplay();
    tray = await startTray(display);
  });
  afterAll(async () => {
    await program?.stop();
    await tray?.stop();
    await display?.stop();
  });

  it("every way of quitting ends with status 0, the page's last writes kept for the next start", async () => {
    // Each start reads back what the run before it wrote last; one more start reads the last way's.
    for (let round = 0; round <= ways.length; round++) {
      program = await startDesktop(display, tray.env);
      const page = await pageOfWindow(program, "main");
      if (round > 0) {
        const previous = ways[round - 1]![0];
        expect(await page.evaluate(`localStorage.getItem(${JSON.stringify(kLastWrite)})`), previous).toBe(
          previous,
        );
      }
      if (round === ways.length) break;
      const [way, quit] = ways[round]!;
      await writeLast(page, way);
      await quit(program, tray, display);
      expect(await ended(program.process), way).toBe(0);
      expect((await prefsFile(display))[kLastWrite], way).toBe(way);
      page.close();
      program = undefined;
    }
  }, 600_000);
});
