import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { backdropFilters, galleryReady, setPrefsAndReload, titleBarHeight, tokenColour } from "../lib/look-probes.ts";
import { artifactsDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { startViteDev, type ViteDevServer } from "../lib/vite-dev.ts";

// The desktop engine (Chromium 102) lacks features the current chromium has; the gallery is checked in it too.

let vite: ViteDevServer;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;

async function showGallery(prefs: Record<string, string>, query = ""): Promise<void> {
  await page.evaluate(setPrefsAndReload(prefs));
  await new Promise((resolve) => setTimeout(resolve, 300));
  if (query) await page.send("Page.navigate", { url: `${vite.url}/gallery.html${query}` });
  await waitFor("the gallery", async () => ((await page.evaluate<boolean>(galleryReady)) ? true : undefined));
  await new Promise((resolve) => setTimeout(resolve, 500));
}

beforeAll(async () => {
  [vite, display] = await Promise.all([startViteDev(), startDisplay()]);
  program = await startDesktop(display);
  page = await program.page();
  await page.send("Page.navigate", { url: `${vite.url}/gallery.html` });
  await waitFor("the gallery", async () => ((await page.evaluate<boolean>(galleryReady)) ? true : undefined), 30000);
  await mkdir(artifactsDir, { recursive: true });
}, 90000);
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
  await vite?.stop();
});

describe("style gallery in the desktop engine", () => {
  it("runs in Chromium 102", async () => {
    expect(await page.evaluate<string>("navigator.userAgent")).toMatch(/Chrome\/102\./);
  });

  it.each([
    ["aurora", { "dravo.seasonOverride": "off" }],
    ["nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "off" }],
    ["xmas", { "dravo.seasonOverride": "xmas" }],
  ])("renders the %s look", async (look, prefs) => {
    await showGallery({ "dravo.uiVersionChosen": "1", ...prefs });
    await writeFile(join(artifactsDir, `look-desktop-${look}.png`), await page.screenshot());
    await page.evaluate(`document.querySelector("[data-gallery=Estilos]").scrollIntoView(); true`);
    await new Promise((resolve) => setTimeout(resolve, 300));
    await writeFile(join(artifactsDir, `look-desktop-${look}-styles.png`), await page.screenshot());
    expect(await page.evaluate(tokenColour("--color-bg"))).toBe(look === "nevoa" ? "rgb(238, 240, 246)" : "rgb(7, 8, 13)");
  });

  it("falls back where relative colours and oklch are missing", async () => {
    await showGallery({ "dravo.uiVersion": "nevoa", "dravo.accent": "#ffe9b0" });
    expect(await page.evaluate(tokenColour("--color-accent"))).toBe("rgb(184, 96, 10)");
    await showGallery({ "dravo.accent": "#60a5fa" });
    expect(await page.evaluate(tokenColour("--color-accent"))).toBe("rgb(96, 165, 250)");
    // accent tints come from the rgb triplet, not from color-mix over var()
    const home = await page.evaluate<string>(`getComputedStyle(document.querySelector(".m2-rail-btn.is-home")).backgroundColor`);
    expect(home).toBe("rgba(96, 165, 250, 0.16)");
    const server = await page.evaluate<string>(
      `getComputedStyle(document.querySelector(".m2-rail-btn.is-server")).backgroundColor`,
    );
    expect(server).toMatch(/^rgb\(\d+, \d+, \d+\)$/);
    expect(await page.evaluate(titleBarHeight)).toBe(44);
  });

  it("uses the base tokens on a page without a style", async () => {
    await showGallery({}, "?bare=1");
    expect(await page.evaluate(tokenColour("--color-bg"))).toBe("rgb(5, 5, 6)");
    expect(await page.evaluate(tokenColour("--color-accent"))).toBe("rgb(242, 140, 24)");
    await page.send("Page.navigate", { url: `${vite.url}/gallery.html` });
  });

  it("removes every backdrop filter with reduced transparency", async () => {
    await showGallery({});
    expect((await page.evaluate<string[]>(backdropFilters)).length).toBeGreaterThan(0);
    await showGallery({ "dravo.reduceTransparency": "1" });
    expect(await page.evaluate(backdropFilters)).toEqual([]);
  });
});
