// Benchmark, not a test: drives the real game world in headless chromium, the plaza with 14 walking cats, festive
// snow and fog at 1280 × 720 at its fit zoom, and the night dungeon hall with its lights at 1920 × 1080 at the
// world's least zoom; prints the p95 of update + draw, the idle draws per second focused, unfocused and hidden, the
// canvases made after the warm-up and the overlay's mutations on idle frames; then the same hall in a fight, the
// boss, 24 monsters and powers cast all the time.
// Run: service/node_modules/.bin/tsx tests/e2e/web/bench-game-world.ts [world-plaza|world-dungeon|world-fight…]
import { launchChromium } from "../lib/browser.ts";
import { serveGallery } from "../lib/gallery-build.ts";

async function main(): Promise<void> {
  const gallery = await serveGallery("game-gallery.html");
  const browser = await launchChromium();
  try {
    const wanted = process.argv.slice(2);
    for (const [scene, width, height] of [
      ["world-plaza", 1280, 720],
      ["world-dungeon", 1920, 1080],
      ["world-fight", 1920, 1080],
    ] as const) {
      if (wanted.length > 0 && !wanted.includes(scene)) continue;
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
