import { mkdir, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { artifactsDir } from "../lib/paths.ts";
import { waitFor } from "../lib/ports.ts";
import { serveGallery, type GalleryServer } from "../lib/gallery-build.ts";
import {
  backdropFilters,
  galleryReady,
  showSnapshot,
  takeSnapshot,
  titleBarHeight,
  tokenColour,
  type PageSnapshot,
} from "../lib/look-probes.ts";

// The development gallery's markup, taken from chromium, shown inside the program's own page (Chromium 102) and
// painted by the program's packed style sheet.

let gallery: GalleryServer;
let browser: Browser;
let display: Display;
let program: DesktopProgram;
let desktop: CdpPage;

beforeAll(async () => {
  [gallery, browser, display] = await Promise.all([serveGallery(), launchChromium(), startDisplay()]);
  program = await startDesktop(display);
  desktop = await program.page((url) => url.startsWith("murvela://app/"));
  await mkdir(artifactsDir, { recursive: true });
});
afterAll(async () => {
  desktop?.close();
  await program?.stop();
  await display?.stop();
  await browser?.close();
  await gallery?.stop();
});

async function galleryMarkup(prefs: Record<string, string>, query = ""): Promise<PageSnapshot> {
  // only the markup is taken: the source page need not spend the machine on its animations
  const context = await browser.newContext({
    viewport: { width: 1200, height: 780 },
    reducedMotion: "reduce",
  });
  await context.addInitScript((stored) => {
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  }, prefs);
  const source = await context.newPage();
  await source.goto(`${gallery.url}${query}`);
  await source.waitForFunction(galleryReady);
  const snapshot = await source.evaluate<PageSnapshot>(takeSnapshot);
  await context.close();
  return snapshot;
}

async function showGallery(prefs: Record<string, string>, query = ""): Promise<void> {
  await desktop.evaluate(showSnapshot(await galleryMarkup(prefs, query)));
}

const evaluate = <T>(expression: string) => desktop.evaluate<T>(expression);

describe("style sheet in the desktop engine", () => {
  it("is the program's own page in Chromium 102, styled by the boot before the gallery is shown", async () => {
    expect(await evaluate<string>("navigator.userAgent")).toMatch(/Chrome\/102\./);
    await waitFor("the main window's title bar", async () =>
      (await evaluate<boolean>(`!!document.querySelector(".m2-titlebar")`)) ? true : undefined,
    );
    expect(await evaluate<string>("getComputedStyle(document.body).fontFamily")).toMatch(
      /^"?Inter Variable"?/,
    );
    expect(await evaluate<string>("document.documentElement.dataset.version")).toBe("aurora");
    expect(await evaluate(tokenColour("--color-bg"))).toBe("rgb(7, 8, 13)");
    expect(await evaluate(titleBarHeight)).toBe(44);
    await writeFile(join(artifactsDir, "look-desktop-main-window.png"), await desktop.screenshot());
  });

  it("steps the UI scale of the program's page with Ctrl+= / Ctrl+- / Ctrl+0, and keeps it over a reload", async () => {
    const press = (key: string, code: string, keyCode: number) => desktop.press(key, code, keyCode, 2);
    const zoom = () => evaluate<string>("document.documentElement.style.zoom");
    await press("=", "Equal", 187);
    await press("=", "Equal", 187);
    expect(await zoom()).toBe("1.25");
    await press("-", "Minus", 189);
    expect(await zoom()).toBe("1.1");
    await desktop.reload();
    await waitFor("the reloaded page's scale", async () =>
      (await zoom().catch(() => "")) === "1.1" ? true : undefined,
    );
    // the keys work once the reloaded view has mounted; Ctrl+0 may be pressed again until then
    await waitFor("Ctrl+0 after the reload", async () => {
      await press("0", "Digit0", 48);
      return (await zoom()) === "1" ? true : undefined;
    });
  });

  it.each([
    ["aurora", { "dravo.seasonOverride": "off" }],
    ["nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "off" }],
    ["xmas", { "dravo.seasonOverride": "xmas" }],
    ["xmas-nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "xmas" }],
  ])("paints the %s look of the gallery", async (look, prefs) => {
    await showGallery({ "dravo.uiVersionChosen": "1", ...prefs });
    await writeFile(join(artifactsDir, `look-desktop-${look}.png`), await desktop.screenshot());
    await evaluate(`document.querySelector("[data-gallery=Estilos]").scrollIntoView(); true`);
    await writeFile(join(artifactsDir, `look-desktop-${look}-styles.png`), await desktop.screenshot());
    const nevoa = look.endsWith("nevoa");
    expect(await evaluate(tokenColour("--color-bg"))).toBe(nevoa ? "rgb(238, 240, 246)" : "rgb(7, 8, 13)");
    // the miniatures keep their 16:10 shape inside the style cards
    const mini = await evaluate<{ width: number; height: number }>(
      `(() => { const r = document.querySelector(".m2-vcard .m2-mini").getBoundingClientRect(); return { width: r.width, height: r.height }; })()`,
    );
    expect(mini.width / mini.height).toBeCloseTo(1.6, 1);
  });

  it("falls back where relative colours and oklch are missing", async () => {
    // a custom accent reaches the mist too, bounded in lightness as relative colours would
    await showGallery({ "dravo.uiVersion": "nevoa", "dravo.accent": "#ffe9b0" });
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(140, 120, 67)");
    await showGallery({ "dravo.uiVersion": "nevoa" });
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(184, 96, 10)");
    await showGallery({ "dravo.accent": "#60a5fa" });
    expect(await evaluate(tokenColour("--color-accent"))).toBe("rgb(96, 165, 250)");
    // accent tints come from the rgb triplet, not from color-mix over var()
    expect(
      await evaluate(`getComputedStyle(document.querySelector(".m2-rail-btn.is-home")).backgroundColor`),
    ).toBe("rgba(96, 165, 250, 0.16)");
    expect(
      await evaluate(`getComputedStyle(document.querySelector(".m2-rail-btn.is-server")).backgroundColor`),
    ).toBe("rgb(116, 46, 44)");
    expect(await evaluate(titleBarHeight)).toBe(44);
  });

  it("draws the keyboard's focus ring in the accent of the style, not the engine's own orange", async () => {
    await showGallery({ "dravo.uiVersion": "nevoa", "dravo.accent": "#60a5fa" });
    await desktop.press("Shift", "ShiftLeft", 16);
    const ring = await evaluate<[boolean, string, string]>(`(() => {
      const probe = Object.assign(document.createElement("button"), { textContent: "anel" });
      document.body.prepend(probe);
      probe.focus();
      const style = getComputedStyle(probe);
      const ring = [probe.matches(":focus-visible"), style.outlineStyle, style.outlineColor];
      probe.remove();
      return ring;
    })()`);
    expect(ring).toEqual([true, "solid", "rgb(55, 123, 205)"]);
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
