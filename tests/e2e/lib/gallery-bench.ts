import { launchChromium } from "./browser.ts";
import { serveGallery } from "./gallery-build.ts";

export type BenchScene = readonly [name: string, width: number, height: number];

/**
 * Opens the game gallery's benchmark page once per scene in headless chromium, at the scene's size, and prints
 * what the page measured. `wanted` keeps only the scenes it names; empty keeps all.
 */
export async function runGalleryBenches(scenes: readonly BenchScene[], wanted: readonly string[] = []): Promise<void> {
  const gallery = await serveGallery("game-gallery.html");
  const browser = await launchChromium();
  try {
    for (const [scene, width, height] of scenes) {
      if (wanted.length > 0 && !wanted.includes(scene)) continue;
      const page = await browser.newPage({ viewport: { width: width + 40, height: height + 40 } });
      page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
      await page.goto(`${gallery.url}?bench=${scene}`);
      const result = await page.waitForFunction(() => (window as { __bench?: unknown }).__bench, null, {
        timeout: 300_000,
        polling: 500,
      });
      console.log(JSON.stringify(await result.jsonValue(), null, 2));
      await page.close();
    }
  } finally {
    await browser.close();
    await gallery.stop();
  }
}
