import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import {
  backdropFilters,
  galleryReady,
  showSnapshot,
  takeSnapshot,
  titleBarHeight,
  tokenColour,
  type PageSnapshot,
} from "../lib/look-probes.ts";
import { artifactsDir } from "../lib/paths.ts";
import { startViteDev, type ViteDevServer } from "../lib/vite-dev.ts";

// The desktop engine is Chromium 102. The gallery is a development page, so it is rendered in chromium and
// its markup is shown inside the program's own page, where the program's packed style sheet paints it.

let vite: ViteDevServer;
let browser: Browser;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;

async function galleryMarkup(prefs: Record<string, string>, query = ""): Promise<PageSnapshot> {
  const context = await browser.newContext({ viewport: { width: 1200, height: 780 } });
  await context.addInitScript((stored) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  }, prefs);
  const gallery = await context.newPage();
  await gallery.goto(`${vite.url}/gallery.html${query}`);
  await gallery.waitForFunction(galleryReady);
  await gallery.waitForTimeout(300);
  const snapshot = await gallery.evaluate<PageSnapshot>(takeSnapshot);
  await context.close();
  return snapshot;
}

async function showGallery(prefs: Record<string, string>, query = ""): Promise<void> {
  await page.evaluate(showSnapshot(await galleryMarkup(prefs, query)));
  await new Promise((resolve) => setTimeout(resolve, 400));
}

const evaluate = <T>(expression: string) => page.evaluate<T>(expression);

beforeAll(async () => {
  [vite, browser, display] = await Promise.all([startViteDev(), launchChromium(), startDisplay()]);
  program = await startDesktop(display);
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await mkdir(artifactsDir, { recursive: true });
}, 90000);
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
  await browser?.close();
  await vite?.stop();
});

describe("style sheet in the desktop engine", () => {
  it("is the program's own page in Chromium 102, painted with the base tokens before any style is set", async () => {
    expect(await evaluate<string>("navigator.userAgent")).toMatch(/Chrome\/102\./);
    expect(await evaluate<string>("getComputedStyle(document.body).fontFamily")).toMatch(/^"?Inter Variable"?/);
  });

  it.each([
    ["aurora", { "dravo.seasonOverride": "off" }],
    ["nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "off" }],
    ["xmas", { "dravo.seasonOverride": "xmas" }],
    ["xmas-nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "xmas" }],
  ])("paints the %s look of the gallery", async (look, prefs) => {
    await showGallery({ "dravo.uiVersionChosen": "1", ...prefs });
    await writeFile(join(artifactsDir, `look-desktop-${look}.png`), await page.screenshot());
    await evaluate(`document.querySelector("[data-gallery=Estilos]").scrollIntoView(); true`);
    await new Promise((resolve) => setTimeout(resolve, 200));
    await writeFile(join(artifactsDir, `look-desktop-${look}-styles.png`), await page.screenshot());
    const nevoa = look.endsWith("nevoa");
    expect(await evaluate(tokenColour("--color-bg"))).toBe(nevoa ? "rgb(238, 240, 246)" : "rgb(7, 8, 13)");
    // the miniatures keep their 16:10 shape inside the style cards
    const mini = await evaluate<{ width: number; height: number }>(
      `(() => { const r = document.querySelector(".m2-vcard .m2-mini").getBoundingClientRect(); return { width: r.width, height: r.height }; })()`,
    );
    expect(mini.width / mini.height).toBeCloseTo(1.6, 1);
  });

  it("falls back where relative colours and oklch are missing", async () => {
    await showGallery({ "dravo.uiVersion": "nevoa", "dravo.accent": "#ffe9b0" });
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(184, 96, 10)");
    await showGallery({ "dravo.accent": "#60a5fa" });
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(96, 165, 250)");
    // accent tints come from the rgb triplet, not from color-mix over var()
    expect(await evaluate(`getComputedStyle(document.querySelector(".m2-rail-btn.is-home")).backgroundColor`)).toBe(
      "rgba(96, 165, 250, 0.16)",
    );
    expect(await evaluate(`getComputedStyle(document.querySelector(".m2-rail-btn.is-server")).backgroundColor`)).toBe(
      "rgb(116, 46, 44)",
    );
    expect(await evaluate(titleBarHeight)).toBe(44);
  });

  it("uses the base tokens on a page without a style", async () => {
    await showGallery({ "dravo.accent": "#22c55e" }, "?bare=1");
    expect(await evaluate(tokenColour("--color-bg"))).toBe("rgb(5, 5, 6)");
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(34, 197, 94)");
  });

  it("removes every backdrop filter with reduced transparency", async () => {
    await showGallery({});
    expect((await evaluate<string[]>(backdropFilters)).length).toBeGreaterThan(0);
    await showGallery({ "dravo.reduceTransparency": "1" });
    expect(await evaluate(backdropFilters)).toEqual([]);
  });
});
