// Ways the program ends: closing the main window on a desktop with no tray, and a termination request while
// companion-window commands still wait for the main thread. Both end it cleanly, and it starts again after.
import { afterEach, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { pageOfWindow } from "../lib/host-pages.ts";
import { ended } from "../lib/processes.ts";
import { closeWindow, visibleWindows } from "../lib/x11.ts";
import { waitFor } from "../lib/ports.ts";

let display: Display | undefined;
let program: DesktopProgram | undefined;
let main: CdpPage | undefined;

afterEach(async () => {
  main?.close();
  await program?.stop();
  await display?.stop();
  main = program = display = undefined;
});

async function launch(): Promise<CdpPage> {
  program = await startDesktop(display!);
  main = await pageOfWindow(program, "main");
  return main;
}

it("without a tray, closing the main window ends the program, its storage written out", async () => {
  // The test run's session bus has no StatusNotifier host, and no XEmbed tray runs on this display.
  display = await startDisplay();
  const page = await launch();
  await page.evaluate(`localStorage.setItem("dravo.fechado", "guardado"); true`);
  const [id] = await waitFor("the main window", async () => {
    const ids = await visibleWindows(display!, "Murvela");
    return ids.length ? ids : undefined;
  });
  await closeWindow(display, id!);
  expect(await ended(program!.process)).toBe(0);
  page.close();
  const again = await launch();
  expect(await again.evaluate(`localStorage.getItem("dravo.fechado")`)).toBe("guardado");
});

it("a termination request ends the program while companion-window commands wait for the main thread", async () => {
  display = await startDisplay();
  for (let round = 0; round < 3; round++) {
    const page = await launch();
    // Sixteen task commands in flight, each waiting for a turn of the main thread, when the request comes.
    await page.evaluate(`(() => {
      for (let i = 0; i < 16; i++)
        globalThis.__relayClient.invoke(i % 2 ? "toggle_overlay" : "show_call_widget", {}).catch(() => {});
      return true;
    })()`);
    program!.process.kill("SIGTERM");
    expect(await ended(program!.process), `round ${round + 1}`).toBe(0);
    page.close();
  }
  // Nothing of the last copy is left holding the single-instance lock: a new launch starts.
  await launch();
});
