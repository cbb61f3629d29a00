import { mkdir, readdir, readFile, stat, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { listPages, type CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { waitFor } from "../lib/ports.ts";

// The program's data folder under the display's private HOME: prefs.json and logs/murvela.log live there.
const dataDir = (display: Display) => join(display.env.XDG_DATA_HOME!, "com.dravo.desktop");
const prefsFile = (display: Display) => join(dataDir(display), "prefs.json");

async function readPrefs(display: Display): Promise<Record<string, unknown>> {
  try {
    return JSON.parse(await readFile(prefsFile(display), "utf8")) as Record<string, unknown>;
  } catch {
    return {};
  }
}

// Local storage reaches the web profile on disk a few seconds after a write, or when the program quits cleanly:
// each run ends with a clean quit.

/** One run of the program: its main page once booted, and the party widget's page, which boots at every start. */
async function run(display: Display, body: (page: CdpPage) => Promise<void>): Promise<void> {
  const program: DesktopProgram = await startDesktop(display);
  const page = await program.page((url) => url.startsWith("murvela://app/"));
  try {
    await waitFor("the main root", async () =>
      (await page.evaluate<boolean>(`!!document.querySelector("#root > *")`)) ? true : undefined,
    );
    await waitFor("the party widget's page", async () =>
      (await listPages(program.debugPort)).some((t) => !t.url.startsWith("murvela://app/"))
        ? true
        : undefined,
    );
    await body(page);
  } finally {
    page.close();
    await program.stop();
  }
}

let display: Display;

beforeAll(async () => {
  display = await startDisplay();
  await mkdir(dataDir(display), { recursive: true });
  await writeFile(
    prefsFile(display),
    JSON.stringify({ "dravo.uiVersion": "nevoa", "dravo.accent": "#123456", "dravo.token": "do-arquivo" }),
  );
});
afterAll(async () => {
  await display?.stop();
});

describe("preferences in the desktop program", () => {
  it("a fresh profile starts with the file's style, and takes no token from it", async () => {
    await run(display, async (page) => {
      expect(await page.evaluate(`document.documentElement.getAttribute("data-version")`)).toBe("nevoa");
      expect(await page.evaluate(`localStorage.getItem("dravo.accent")`)).toBe("#123456");
      expect(await page.evaluate(`localStorage.getItem("dravo.token")`)).toBeNull();

      // A token put in local storage by anything but the preference storage stays out of the file.
      await page.evaluate(`localStorage.setItem("dravo.token", "tok-e2e-9f8e7d6c5b4a")`);
      // A change made in the page (Ctrl+= steps the scale) reaches the file once its save timer ran out, about
      // 300 ms later.
      const before = Date.now();
      await page.press("=", "Equal", 187, 2);
      await waitFor("the change in prefs.json", async () =>
        (await readPrefs(display))["dravo.uiScale"] === "1.1" ? true : undefined,
      );
      expect(Date.now() - before).toBeGreaterThanOrEqual(250);
      expect(JSON.stringify(await readPrefs(display))).not.toContain("tok-e2e-9f8e7d6c5b4a");
      await page.evaluate(`localStorage.removeItem("dravo.accent")`);
    });
    // The accent reset as the appearance section leaves it: gone from the page and from the file.
    const prefs = await readPrefs(display);
    delete prefs["dravo.accent"];
    await writeFile(prefsFile(display), JSON.stringify(prefs));
  });

  it("a start with files where its own folders belong moves them aside, says so and runs", async () => {
    const other = await startDisplay();
    try {
      const data = dataDir(other);
      await mkdir(data, { recursive: true });
      for (const folder of ["logs", "webview", "webview-cache"]) await writeFile(join(data, folder), "{}");
      await run(other, async (page) => {
        await page.evaluate(`localStorage.setItem("dravo.guardado", "sim"); true`);
      });
      const entries = await readdir(data);
      for (const folder of ["logs", "webview", "webview-cache"]) {
        expect((await stat(join(data, folder))).isDirectory(), folder).toBe(true);
        expect(entries.filter((name) => name.startsWith(`${folder}.moved-`)).length, folder).toBe(1);
      }
      const log = await readFile(join(data, "logs", "murvela.log"), "utf8");
      expect(log).toMatch(
        /\[WARN\]\[murvela_lib::log\] logs was not a folder; moved it aside as logs\.moved-/,
      );
      expect(log).toMatch(
        /\[WARN\]\[murvela_lib::shell\] webview was not a folder; moved it aside as webview\.moved-/,
      );
      // The web profile works in its new folder: the page's storage is there at the next start.
      await run(other, async (page) => {
        expect(await page.evaluate(`localStorage.getItem("dravo.guardado")`)).toBe("sim");
      });
    } finally {
      await other.stop();
    }
  });

  it("a reset accent stays reset over two restarts", async () => {
    for (let restart = 1; restart <= 2; restart++) {
      const earlier = (await stat(prefsFile(display))).ino;
      await run(display, async (page) => {
        // At start the page merges its storage with the file and saves it (as a new file) once done.
        await waitFor("the start's save of prefs.json", async () =>
          (await stat(prefsFile(display))).ino !== earlier ? true : undefined,
        );
        expect(await page.evaluate(`localStorage.getItem("dravo.accent")`)).toBeNull();
        expect(await readPrefs(display)).not.toHaveProperty("dravo.accent");
      });
    }
  });
});
