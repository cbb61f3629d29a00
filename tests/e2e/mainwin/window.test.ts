// The main window's own title bar moves, minimises, maximises and hides the real window, the first start turns
// start at login on, a window covered whole rests its page, and the page knows when the window has the focus.
import { spawn } from "node:child_process";
import { once } from "node:events";
import { readdir } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { buildDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { startTrayHost, type TrayHost } from "../lib/tray-host.ts";
import { netWmState, visibleWindows, windowGeometry, xdotool } from "../lib/x11.ts";

let display: Display;
let tray: TrayHost;
let program: DesktopProgram;
let page: CdpPage;
let windowId: string;

beforeAll(async () => {
  display = await startDisplay();
  // Without a tray to come back from, closing the main window quits instead of hiding it.
  tray = await startTrayHost(display.env);
  program = await startDesktop(display, tray.env);
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await waitFor("the title bar", async () =>
    (await page.evaluate<boolean>(`!!document.querySelector(".m2-titlebar button[aria-label='Fechar']")`))
      ? true
      : undefined,
  );
  windowId = await waitFor("the main window", async () => (await visibleWindows(display, "Murvela"))[0]);
});
afterAll(async () => {
  page?.close();
  await program?.stop();
  await tray?.stop();
  await display?.stop();
});

const clickButton = (label: string) => page.clickElement(`.m2-titlebar button[aria-label="${label}"]`);
const stateHas = (atom: string) => async () =>
  (await netWmState(display, windowId)).includes(atom) ? true : undefined;
const stateLacks = (atom: string) => async () =>
  (await netWmState(display, windowId)).includes(atom) ? undefined : true;

it("turns start at login on at the first start", async () => {
  const folder = join(display.env.XDG_CONFIG_HOME!, "autostart");
  const entries = await waitFor("the autostart entry", async () => {
    const names = await readdir(folder).catch(() => [] as string[]);
    return names.some((n) => n.endsWith(".desktop")) ? names : undefined;
  });
  expect(entries.length).toBe(1);
  expect(await page.evaluate("localStorage.getItem('dravo.autostart')")).toBe("true");
});

it("moves the window when its title bar is dragged", async () => {
  const before = await windowGeometry(display, windowId);
  const brand = await page.centreOf(".m2-brand");
  const x = before.x + brand.x;
  const y = before.y + brand.y;
  // The press makes the page ask the shell to hand the move to the window manager, from where the pointer is.
  await page.evaluate(`(() => {
    window.__drag = { id: null, answered: false };
    document.addEventListener("murvela:invoke", (e) => {
      const call = JSON.parse(e.detail);
      if (call.command.endsWith("start_dragging")) window.__drag.id = call.id;
    });
    document.addEventListener("murvela:answer", (e) => {
      if (JSON.parse(e.detail).id === window.__drag.id) window.__drag.answered = true;
    });
    return true;
  })()`);
  await xdotool(display, "mousemove", "--sync", String(x), String(y));
  await xdotool(display, "mousedown", "1");
  await waitFor("the shell to start the move", async () =>
    (await page.evaluate<boolean>("window.__drag.answered")) ? true : undefined,
  );
  for (let step = 1; step <= 6; step++) {
    await xdotool(display, "mousemove", "--sync", String(x + step * 25), String(y + step * 15));
  }
  // Motions that came before the window manager took the pointer moved nothing: it follows the next ones, so
  // the pointer wobbles by a pixel at the end point until the window has arrived.
  let wobble = 0;
  const after = await waitFor("the window moved", async () => {
    const now = await windowGeometry(display, windowId);
    if (Math.abs(now.x - before.x - 150) <= 20 && Math.abs(now.y - before.y - 90) <= 20) return now;
    wobble = 1 - wobble;
    await xdotool(display, "mousemove", "--sync", String(x + 150 + wobble), String(y + 90));
    return undefined;
  });
  await xdotool(display, "mouseup", "1");
  expect(Math.abs(after.x - before.x - 150)).toBeLessThanOrEqual(20);
  expect(Math.abs(after.y - before.y - 90)).toBeLessThanOrEqual(20);
});

const pageFocused = (focused: boolean) => async () =>
  (await page.evaluate<boolean>("document.hasFocus()")) === focused ? true : undefined;

it("rests the page while another window covers it whole, and wakes it with its focus when some of it shows again", async () => {
  const pageState = (state: string) => async () =>
    (await page.evaluate<string>("document.visibilityState")) === state ? true : undefined;
  await waitFor("the page shown", pageState("visible"));
  await xdotool(display, "windowactivate", "--sync", windowId);
  await waitFor("the page focused", pageFocused(true));
  // A window the manager leaves alone, larger than the screen, over everything.
  const cover = spawn(join(buildDir, "murvela_x_test_windows"), ["Capa|4000|3000|202020|override"], {
    env: display.env,
    stdio: ["pipe", "pipe", "ignore"],
  });
  try {
    const answer = async (command: string) => {
      cover.stdin!.write(`${command}\n`);
      await once(cover.stdout!, "data");
    };
    await once(cover.stdout!, "data");
    await answer("move 0 0 0");
    await waitFor("the page resting", pageState("hidden"));
    // A strip of the window left uncovered is enough.
    const at = await windowGeometry(display, windowId);
    await answer(`move 0 ${at.x + at.width - 40} 0`);
    await waitFor("the page shown again", pageState("visible"));
    // ...with the focus it had, as the window never lost it
    await waitFor("the page focused again", pageFocused(true));
  } finally {
    await stopProcess(cover);
  }
});

it("tells the page when another window takes the focus, so its decorations step less often", async () => {
  await xdotool(display, "windowactivate", "--sync", windowId);
  await waitFor("the page focused", pageFocused(true));
  const other = spawn(join(buildDir, "murvela_x_test_windows"), ["Outra|300|200|202020"], {
    env: display.env,
    stdio: ["pipe", "pipe", "ignore"],
  });
  try {
    const [id] = String((await once(other.stdout!, "data"))[0])
      .trim()
      .split(/\s+/);
    await xdotool(display, "windowactivate", "--sync", id);
    await waitFor("the page unfocused", pageFocused(false));
    await xdotool(display, "windowactivate", "--sync", windowId);
    await waitFor("the page focused again", pageFocused(true));
  } finally {
    await stopProcess(other);
  }
});

it("maximises, minimises and hides the window with its buttons", async () => {
  await clickButton("Maximizar");
  await waitFor("maximised", stateHas("_NET_WM_STATE_MAXIMIZED_HORZ"));
  await clickButton("Maximizar");
  await waitFor("restored", stateLacks("_NET_WM_STATE_MAXIMIZED_HORZ"));
  // The page lays itself out anew for the smaller window before its buttons can be found again.
  await waitFor("the page at the window's width", async () => {
    const { width } = await windowGeometry(display, windowId);
    return (await page.evaluate<number>("window.innerWidth")) === width ? true : undefined;
  });

  await clickButton("Minimizar");
  await waitFor("minimised", stateHas("_NET_WM_STATE_HIDDEN"));
  await xdotool(display, "windowactivate", "--sync", windowId);
  await waitFor("shown again", stateLacks("_NET_WM_STATE_HIDDEN"));

  await clickButton("Fechar");
  await waitFor("hidden", async () =>
    (await visibleWindows(display, "Murvela")).length === 0 ? true : undefined,
  );
  // Closing the main window only hides it: the program keeps running for the tray.
  expect(program.process.exitCode).toBeNull();
});
