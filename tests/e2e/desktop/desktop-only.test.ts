// What only the desktop program shows, none of it visible in a browser: the clipboard its pages write, Qt's own
// dialogs in Portuguese, and glass without a GPU, where the engine draws no backdrop blur.
import { execFile } from "node:child_process";
import { existsSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { promisify } from "node:util";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { backdropFilters, tokenColour } from "../lib/look-probes.ts";
import { waitFor } from "../lib/ports.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

const run = promisify(execFile);

let display: Display;
let program: DesktopProgram;
let page: CdpPage;

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.until(
    "the front end",
    `document.readyState === "complete" && !!document.querySelector("#root > *")`,
  );
  // The clipboard answers a focused page only; the window manager's focus is not the test's business.
  await page.send("Emulation.setFocusEmulationEnabled", { enabled: true });
});
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
});

/** What the X clipboard holds, as another program pasting it would get it. */
async function xClipboard(): Promise<string> {
  const { stdout } = await run("xclip", ["-selection", "clipboard", "-o"], {
    env: display.env,
    timeout: 5000,
  });
  return stdout;
}

describe("the desktop program", () => {
  it("lets its own page write the clipboard, which other programs then paste, and never read it", async () => {
    const invite = "https://murvela.app/convite/gatos-9f8e";
    expect(
      await page.evaluate(
        `navigator.clipboard.writeText(${JSON.stringify(invite)}).then(() => "ok", (error) => String(error))`,
      ),
    ).toBe("ok");
    expect(
      await waitFor("the invite on the X clipboard", async () =>
        (await xClipboard().catch(() => "")) === invite ? true : undefined,
      ),
    ).toBe(true);
    // What the user copied elsewhere stays theirs.
    expect(
      await page.evaluate(
        `navigator.clipboard.readText().then((text) => "read " + text, (error) => error.name)`,
      ),
    ).toBe("NotAllowedError");
  });

  it("opens Qt's file dialog in Portuguese, in the user's home", async () => {
    await page.evaluate(`(() => {
      const input = document.createElement("input");
      input.type = "file";
      input.id = "probe-file";
      input.style.cssText = "position:fixed;left:40px;top:40px;width:120px;height:40px;z-index:99999";
      document.body.append(input);
      return true;
    })()`);
    writeFileSync(join(display.home, "foto-de-casa.txt"), "oi");
    // A file chooser opens only for a real click.
    await page.clickElement("#probe-file");
    const [dialog] = await waitFor("the file dialog", async () => {
      const found = await visibleWindows(display, "Abrir");
      return found.length ? found : undefined;
    });
    expect(await visibleWindows(display, "Open")).toEqual([]);
    // A bare name is a file of the folder the dialog shows: the one in the home is found there.
    await xdotool(display, "windowactivate", "--sync", dialog!, "type", "--delay", "20", "foto-de-casa.txt");
    await xdotool(display, "windowactivate", "--sync", dialog!, "key", "--clearmodifiers", "Return");
    await waitFor("the home's file in the page", async () =>
      (await page.evaluate<string | null>(`document.getElementById("probe-file").files[0]?.name ?? null`)) ===
      "foto-de-casa.txt"
        ? true
        : undefined,
    );
    await waitFor("the dialog to close", async () =>
      (await visibleWindows(display, "Abrir")).length === 0 ? true : undefined,
    );
    await page.evaluate(`document.getElementById("probe-file").remove(), true`);
  });

  it("gives glass, sheets and popovers a solid fill where it draws without a GPU", async () => {
    const dri = existsSync("/dev/dri") ? readdirSync("/dev/dri") : [];
    const withGpu = existsSync("/dev/nvidiactl") || dri.some((name) => /^(card|renderD)/.test(name));
    expect(await page.evaluate(`document.documentElement.getAttribute("data-blur")`)).toBe(
      withGpu ? null : "off",
    );
    if (withGpu) return;
    const fills = await page.evaluate<Record<string, string>>(`(() => {
      const fills = {};
      for (const kind of ["m2-pop", "m2-sheet", "m2-glass"]) {
        const probe = document.createElement("div");
        probe.className = kind;
        document.body.append(probe);
        fills[kind] = getComputedStyle(probe, "::before").backgroundColor;
        probe.remove();
      }
      return fills;
    })()`);
    const sheetSolid = await page.evaluate<string>(tokenColour("--sheet-solid"));
    expect(fills).toEqual({
      "m2-pop": sheetSolid,
      "m2-sheet": sheetSolid,
      "m2-glass": await page.evaluate<string>(tokenColour("--panel")),
    });
    expect(sheetSolid).toMatch(/^rgb\(/);
    expect(await page.evaluate(backdropFilters)).toEqual([]);
  });
});
