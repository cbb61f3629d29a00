import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { CdpPage, listPages } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { waitFor } from "../lib/ports.ts";

// The program's data folder under the display's private HOME; the native log lives in its "logs" folder.
const dataDir = (display: Display) => join(display.env.XDG_DATA_HOME!, "com.dravo.desktop");
const logFile = (display: Display) => join(dataDir(display), "logs", "murvela.log");

async function readText(file: string): Promise<string> {
  try {
    return await readFile(file, "utf8");
  } catch {
    return "";
  }
}

/** Starts the program and connects to its main page once that page has booted. */
async function startMain(display: Display): Promise<{ program: DesktopProgram; page: CdpPage }> {
  const program = await startDesktop(display);
  const page = await program.page((url) => url.startsWith("murvela://app/"));
  await waitFor("the main root", async () =>
    (await page.evaluate<boolean>(`!!document.querySelector("#root > *")`)) ? true : undefined,
  );
  return { program, page };
}

let display: Display;
let program: DesktopProgram;
let page: CdpPage;

beforeAll(async () => {
  display = await startDisplay();
  ({ program, page } = await startMain(display));
});
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
});

describe("boot in the desktop program", () => {
  it("boots the main window with the shell's version, logged to the native log", async () => {
    expect(await page.evaluate("document.documentElement.getAttribute('data-os')")).toBe("linux");
    const log = await waitFor("the boot line in the native log", async () => {
      const text = await readText(logFile(display));
      return text.includes("boot (main)") ? text : undefined;
    });
    expect(log).toMatch(/\] boot \(main\) \{"version":"0\.1\.172"\}\n/);
  });

  it("boots the party widget, which the shell creates hidden at start, into its own transparent root, once the main page has loaded", async () => {
    const target = await waitFor("the party widget's page", async () =>
      (await listPages(program.debugPort)).find((t) => t.url.startsWith("murvela-plain://app/")),
    );
    const widget = await CdpPage.connect(target);
    try {
      const root = await waitFor("the party widget's root", async () => {
        const state = await widget.evaluate<{ root: boolean; html: string; body: string }>(`({
          root: !!document.querySelector('[data-root="party-widget"]'),
          html: getComputedStyle(document.documentElement).backgroundColor,
          body: getComputedStyle(document.body).backgroundColor,
        })`);
        return state.root ? state : undefined;
      });
      expect(root).toEqual({ root: true, html: "rgba(0, 0, 0, 0)", body: "rgba(0, 0, 0, 0)" });
      // The hidden widget did not compete with the main window's first paint.
      const mainLoaded = await page.evaluate<number>("performance.timing.loadEventEnd");
      expect(mainLoaded).toBeGreaterThan(0);
      expect(await widget.evaluate<number>("performance.timeOrigin")).toBeGreaterThanOrEqual(mainLoaded - 5);
      await waitFor("the party widget's boot line", async () =>
        /\] boot \(party-widget\) \{"version":"0\.1\.172"\}\n/.test(await readText(logFile(display)))
          ? true
          : undefined,
      );
    } finally {
      widget.close();
    }
  });

  it("keeps a token out of the native log, also when other code prints it", async () => {
    const token = "tok-e2e-9f8e7d6c5b4a";
    await page.evaluate(`localStorage.setItem("dravo.token", "${token}");
      console.error("Authorization: Bearer ${token} de ana@exemplo.com");
      console.warn("sessão", { token: "eyJhbGciOiJIUzI1NiJ9.e30.assinatura" })`);
    const log = await waitFor("the console lines in the native log", async () => {
      const text = await readText(logFile(display));
      return text.includes("[jwt]") ? text : undefined;
    });
    expect(log).toContain("Authorization: Bearer [redacted] de [email]");
    expect(log).not.toContain(token);
    expect(log).not.toContain("ana@exemplo.com");
  });
});
