import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { serveGallery, type GalleryServer } from "../lib/gallery-build.ts";
import {
  goldenHash,
  matchGolden,
  pngOfDataUrl,
  rgbaHash,
} from "../lib/goldens.ts";
import { waitFor } from "../lib/ports.ts";

// The game's drawing in the desktop program's own engine (Chromium 102): the development page's script runs
// inside the program's page and must give the pictures Debian's chromium gives, the golden images. It proves that
// the renderers use nothing that engine lacks.

let gallery: GalleryServer;
let display: Display;
let program: DesktopProgram;
let desktop: CdpPage;

beforeAll(async () => {
  [gallery, display] = await Promise.all([
    serveGallery("game-gallery.html"),
    startDisplay(),
  ]);
  program = await startDesktop(display);
  desktop = await program.page((url) => url.startsWith("murvela://app/"));
  await waitFor(
    "the main window's title bar",
    async () =>
      (await desktop.evaluate<boolean>(
        `!!document.querySelector(".m2-titlebar")`,
      ))
        ? true
        : undefined,
    60_000,
  );
  // the page's one script, run in the program's page beside its own content
  const html = await (await fetch(gallery.url)).text();
  const script = /src="([^"]+\.js)"/.exec(html)![1];
  const code = await (await fetch(new URL(script, gallery.url))).text();
  await desktop.evaluate(
    `document.body.insertAdjacentHTML("beforeend", '<div id="game-gallery"></div>'); true`,
  );
  await desktop.evaluate(`${code}\n;true`);
  await waitFor(
    "the game gallery",
    async () =>
      (await desktop.evaluate<boolean>("!!window.__gameGallery?.ready"))
        ? true
        : undefined,
    120_000,
  );
}, 240_000);

afterAll(async () => {
  desktop?.close();
  await program?.stop();
  await display?.stop();
  await gallery?.stop();
});

const canvasPng = async (name: string) =>
  pngOfDataUrl(
    await desktop.evaluate<string>(
      `window.__gameGallery.canvas(${JSON.stringify(name)}).toDataURL()`,
    ),
  );

describe("game drawing in the desktop engine", () => {
  it("runs in Chromium 102", async () => {
    expect(await desktop.evaluate<string>("navigator.userAgent")).toMatch(
      /Chrome\/102\./,
    );
  });

  it("draws every atlas exactly as Debian's chromium does", async () => {
    const names = await desktop.evaluate<string[]>(
      "window.__gameGallery.atlases",
    );
    expect(names.length).toBeGreaterThan(10);
    const failures: string[] = [];
    for (const name of names) {
      // the pixels are hashed where they are; only a picture that differs is brought over
      const here = await desktop.evaluate<{
        width: number;
        height: number;
        hash: number;
      }>(`(() => {
        const canvas = window.__gameGallery.canvas(${JSON.stringify(name)});
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        return { width: canvas.width, height: canvas.height, hash: (${rgbaHash.toString()})(data) };
      })()`);
      if (
        JSON.stringify(here) ===
        JSON.stringify(await goldenHash(`game/${name}`))
      )
        continue;
      const result = await matchGolden(`game/${name}`, await canvasPng(name), {
        compareOnly: true,
      });
      failures.push(
        `${name}: ${result.differing} of ${result.total} pixels differ`,
      );
    }
    expect(failures).toEqual([]);
  }, 120_000);

  it("composes the two frames within their tolerance", async () => {
    for (const name of await desktop.evaluate<string[]>(
      "window.__gameGallery.frames",
    )) {
      const result = await matchGolden(`game/${name}`, await canvasPng(name), {
        threshold: 0.05,
        compareOnly: true,
      });
      expect(result.differing, `${name} differs`).toBeLessThanOrEqual(
        result.total * 0.001,
      );
    }
  });
});
