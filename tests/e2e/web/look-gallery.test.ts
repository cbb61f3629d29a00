import { mkdir } from "node:fs/promises";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import { artifactsDir } from "../lib/paths.ts";
import { serveGallery, type GalleryServer } from "../lib/gallery-build.ts";
import { backdropFilters, galleryReady, titleBarHeight, tokenColour } from "../lib/look-probes.ts";

// The gallery is a development page, built here with the front end's settings and looked at in chromium; the
// same markup in the program's own engine is in look-desktop.test.ts.

let gallery: GalleryServer;
let browser: Browser;

beforeAll(async () => {
  [gallery, browser] = await Promise.all([serveGallery(), launchChromium()]);
  await mkdir(artifactsDir, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await gallery?.stop();
});

interface Open {
  prefs?: Record<string, string>;
  width?: number;
  height?: number;
  query?: string;
  at?: Date;
}

/** The gallery in a fresh profile with the given preferences already stored. */
async function openGallery({ prefs = {}, width = 1280, height = 860, query = "", at }: Open = {}): Promise<Page> {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  if (at) await page.clock.setFixedTime(at);
  await context.addInitScript((stored) => {
    if (sessionStorage.getItem("look.seeded")) return;
    sessionStorage.setItem("look.seeded", "1");
    for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
  }, prefs);
  await page.goto(`${gallery.url}${query}`);
  await page.waitForFunction(galleryReady);
  return page;
}

// The OKLab lightness of a computed colour, given as oklch() or as rgb().
const oklchLightness = (colour: string) => {
  const oklch = /^oklch\(([\d.]+)/.exec(colour);
  if (oklch) return Number(oklch[1]);
  const rgb = /^rgba?\(([\d.]+),\s*([\d.]+),\s*([\d.]+)/.exec(colour);
  if (!rgb) throw new Error(`not an oklch or rgb colour: ${colour}`);
  const [r, g, b] = rgb.slice(1, 4).map((c) => {
    const v = Number(c) / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  const l = Math.cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const m = Math.cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const s = Math.cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return 0.2104542553 * l + 0.793617785 * m - 0.0040720468 * s;
};

const chosen = { "dravo.uiVersionChosen": "1" };

describe("style gallery in chromium", () => {
  it.each([
    ["aurora", { "dravo.seasonOverride": "off" }],
    ["nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "off" }],
    ["xmas", { "dravo.seasonOverride": "xmas" }],
    ["xmas-nevoa", { "dravo.uiVersion": "nevoa", "dravo.seasonOverride": "xmas" }],
  ])("renders the %s look", async (look, prefs) => {
    const page = await openGallery({ prefs: { ...chosen, ...prefs } });
    await page.screenshot({ path: join(artifactsDir, `look-chromium-${look}.png`) });
    await page.locator("[data-gallery=Estilos]").scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(artifactsDir, `look-chromium-${look}-styles.png`) });
    const root = await page.evaluate(() => ({
      version: document.documentElement.dataset.version,
      season: document.documentElement.dataset.season ?? null,
    }));
    expect(root).toEqual({
      version: look.endsWith("nevoa") ? "nevoa" : "aurora",
      season: look.startsWith("xmas") ? "xmas" : null,
    });
    await page.context().close();
  });

  it("uses the base tokens where no style is set, with a custom accent when there is one", async () => {
    const page = await openGallery({ query: "?bare=1" });
    expect(await page.evaluate(() => document.documentElement.hasAttribute("data-version"))).toBe(false);
    expect(await page.evaluate(tokenColour("--color-bg"))).toBe("rgb(5, 5, 6)");
    expect(await page.evaluate(tokenColour("--color-accent"))).toBe("rgb(242, 140, 24)");
    await page.context().close();
    const custom = await openGallery({ query: "?bare=1", prefs: { "dravo.accent": "#22C55E" } });
    expect(await custom.evaluate(tokenColour("--color-accent"))).toBe("rgb(34, 197, 94)");
    await custom.context().close();
  });

  it("keeps a custom accent readable: lighter on aurora, darker on nevoa", async () => {
    const aurora = await openGallery({ prefs: { "dravo.accent": "#1a1a40" } });
    expect(oklchLightness(await aurora.evaluate(tokenColour("--color-accent")))).toBeGreaterThanOrEqual(0.699);
    await aurora.context().close();
    const nevoa = await openGallery({ prefs: { "dravo.accent": "#ffe9b0", "dravo.uiVersion": "nevoa" } });
    expect(oklchLightness(await nevoa.evaluate(tokenColour("--color-accent")))).toBeLessThanOrEqual(0.581);
    await nevoa.context().close();
  });

  it.each([
    ["aurora", {}],
    ["nevoa", { "dravo.uiVersion": "nevoa" }],
  ])("keeps the avatars' initials readable on their greys in %s", async (_look, prefs) => {
    const page = await openGallery({ prefs: { ...chosen, ...prefs } });
    const contrasts = await page.evaluate(() => {
      const luminance = (colour: string) => {
        const [r, g, b] = colour
          .match(/[\d.]+/g)!
          .slice(0, 3)
          .map((c) => {
            const v = Number(c) / 255;
            return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
          });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      return Array.from(document.querySelectorAll("[data-gallery=Avatares] [aria-hidden=true]"))
        .filter((el) => el.textContent)
        .map((el) => {
          const style = getComputedStyle(el);
          const [light, dark] = [luminance(style.color), luminance(style.backgroundColor)].sort((x, y) => y - x);
          return (light + 0.05) / (dark + 0.05);
        });
    });
    expect(contrasts.length).toBeGreaterThan(0);
    for (const contrast of contrasts) expect(contrast).toBeGreaterThanOrEqual(4.5);
    await page.context().close();
  });

  it("gives the title bar 36 px on narrow screens and 44 px from 768 px", async () => {
    const page = await openGallery({ width: 767, prefs: { "dravo.seasonOverride": "off" } });
    expect(await page.evaluate(titleBarHeight)).toBe(36);
    await page.screenshot({ path: join(artifactsDir, "look-chromium-narrow.png") });
    await page.setViewportSize({ width: 768, height: 860 });
    expect(await page.evaluate(titleBarHeight)).toBe(44);
    await page.context().close();
  });

  it("removes every backdrop filter with reduced transparency, and in performance mode", async () => {
    const glass = await openGallery();
    expect((await glass.evaluate<string[]>(backdropFilters)).length).toBeGreaterThan(0);
    await glass.context().close();
    for (const key of ["dravo.reduceTransparency", "dravo.performance"]) {
      const page = await openGallery({ prefs: { [key]: "1" } });
      expect(await page.evaluate(backdropFilters)).toEqual([]);
      await page.context().close();
    }
  });

  it("lets the dialog sheet zoom in, unless motion is off or the system asks for less", async () => {
    const animation = async (prefs: Record<string, string>, reducedMotion: "reduce" | "no-preference") => {
      const page = await openGallery({ prefs });
      await page.emulateMedia({ reducedMotion });
      await page.locator("[data-testid=sheet] button", { hasText: "Confirmar" }).click();
      const name = await page.locator(".m2-dialog").evaluate((sheet) => getComputedStyle(sheet).animationName);
      await page.context().close();
      return name;
    };
    expect(await animation({}, "no-preference")).toBe("dravo-zoom");
    expect(await animation({ "dravo.motionOff": "1" }, "no-preference")).toBe("none");
    expect(await animation({}, "reduce")).toBe("none");
  });

  it("steps the UI scale with Ctrl+= / Ctrl+- / Ctrl+0 and keeps it over a reload", async () => {
    const page = await openGallery();
    const zoom = () => page.evaluate(() => document.documentElement.style.zoom);
    await page.keyboard.press("Control+Equal");
    await page.keyboard.press("Control+Equal");
    expect(await zoom()).toBe("1.25");
    await page.keyboard.press("Control+Minus");
    expect(await zoom()).toBe("1.1");
    await page.reload();
    await page.waitForFunction(galleryReady);
    expect(await zoom()).toBe("1.1");
    expect(await page.evaluate(() => localStorage.getItem("dravo.uiScale"))).toBe("1.1");
    await page.keyboard.press("Control+0");
    expect(await zoom()).toBe("1");
    await page.context().close();
  });

  it("decorates for Christmas from 26 November, not on the 25th", async () => {
    const before = await openGallery({ at: new Date(2026, 10, 25, 12) });
    expect(await before.locator(".mv-lights").count()).toBe(0);
    await before.context().close();
    const page = await openGallery({ at: new Date(2026, 10, 26, 12), prefs: chosen });
    expect(await page.evaluate(() => document.documentElement.dataset.season)).toBe("xmas");
    expect(await page.locator(".mv-lights .mv-bulb").count()).toBe(26);
    expect(await page.locator(".mv-snow .mv-flake").count()).toBe(30);
    await expect.poll(() => page.getByRole("status").textContent()).toContain("O Natal chegou na Murvela");
    await page.screenshot({ path: join(artifactsDir, "look-chromium-26-november.png") });
    await page.context().close();
  });

  it("hides the snow while a video tile is on screen and brings it back after", async () => {
    const page = await openGallery({ prefs: { "dravo.seasonOverride": "xmas" } });
    const snowShown = () => page.locator(".mv-snow").isVisible();
    expect(await snowShown()).toBe(true);
    await page.getByTestId("toggle-video").click();
    await expect.poll(snowShown).toBe(false);
    await page.getByTestId("toggle-video").click();
    await expect.poll(snowShown).toBe(true);
    await page.context().close();
  });

  it("moves the aurora, the snow and the lights in a few steps a second, never at display rate", async () => {
    const page = await openGallery({
      at: new Date(2026, 11, 16, 12),
      prefs: chosen,
    });
    expect(await page.locator(".mv-snow .mv-flake").count()).toBe(30);
    // once the entrance animations are over, every animation on the idle page is a decoration held paused (the
    // voice ring the gallery shows pulses only while its owner is in a call)
    const running = () =>
      page.evaluate(() =>
        document
          .getAnimations()
          .filter(
            (a) =>
              a.playState === "running" &&
              (a as CSSAnimation).animationName !== "m2-ring",
          )
          .map((a) => (a as CSSAnimation).animationName ?? "script"),
      );
    await expect.poll(running, { timeout: 30000 }).toEqual([]);
    const names = await page.evaluate(() =>
      document
        .getAnimations()
        .map((a) => `${(a as CSSAnimation).animationName}:${a.playState}`)
        .filter((name) => !name.startsWith("m2-ring:") && !name.endsWith(":finished")),
    );
    expect(new Set(names)).toEqual(
      new Set(
        [
          "m2-drift-1",
          "m2-drift-2",
          "m2-drift-3",
          "mv-snow-fall",
          "mv-snow-sway",
          "mv-twinkle",
        ].map((name) => `${name}:paused`),
      ),
    );
    // ...and yet they move, as long as somebody uses the window (left alone for half a minute, they rest)
    const inUse = () => page.evaluate(() => window.dispatchEvent(new Event("pointermove")));
    const blob = () =>
      page.evaluate(
        () => getComputedStyle(document.querySelector(".m2-blob-1")!).transform,
      );
    await inUse();
    const first = await blob();
    await expect.poll(blob, { timeout: 30000 }).not.toBe(first);

    // the compositor hands out a frame only when something changed: eight steps of the drift take eight seconds,
    // in which the snow steps four times a second and a page animated at display rate would hand out some 480 frames
    await page.evaluate(() =>
      document.querySelectorAll(".m2-vp-ring").forEach((ring) => ring.remove()),
    );
    const cdp = await page.context().newCDPSession(page);
    let frames = 0;
    cdp.on("Page.screencastFrame", ({ sessionId }) => {
      frames++;
      void cdp.send("Page.screencastFrameAck", { sessionId }).catch(() => {});
    });
    await cdp.send("Page.startScreencast", {
      format: "jpeg",
      quality: 10,
      maxWidth: 320,
      maxHeight: 200,
    });
    const steps = 8;
    for (let step = 0, last = await blob(); step < steps; step++) {
      const seen = last;
      await inUse();
      await page.waitForFunction(
        (before) =>
          getComputedStyle(document.querySelector(".m2-blob-1")!).transform !==
          before,
        seen,
        { timeout: 30000, polling: 20 },
      );
      last = await blob();
    }
    await cdp.send("Page.stopScreencast");
    expect(frames).toBeLessThan(steps * 8);
    await page.context().close();
  });
});
