// Benchmark, not a test: composes room frames from the game's renderers in chromium, the plaza with 14 cats,
// festive snow and fog at 1280 × 720 at its fit zoom, and the night dungeon hall with about 30 lights and 240
// sprites at 1920 × 1080, and prints the frame times after a 2 s warm-up, the canvases made after it and the
// cold build times. Run: service/node_modules/.bin/tsx tests/e2e/web/bench-game-frames.ts
import { launchChromium } from "../lib/browser.ts";
import { serveGallery } from "../lib/gallery-build.ts";

async function main(): Promise<void> {
  const gallery = await serveGallery("game-gallery.html");
  const browser = await launchChromium();
  try {
    for (const [scene, width, height] of [
      ["plaza", 1280, 720],
      ["dungeon", 1920, 1080],
    ] as const) {
      const page = await browser.newPage({
        viewport: { width: width + 40, height: height + 40 },
      });
      page.on("pageerror", (error) =>
        console.error(`page error: ${error.message}`),
      );
      await page.goto(`${gallery.url}?bench=${scene}`);
      const result = await page.waitForFunction(
        () => (window as { __bench?: unknown }).__bench,
        null,
        {
          timeout: 300_000,
          polling: 500,
        },
      );
      console.log(JSON.stringify(await result.jsonValue(), null, 2));
      await page.close();
    }
  } finally {
    await browser.close();
    await gallery.stop();
  }
}

void main();
