// Benchmark, not a test: renders a channel of 10,000 messages in chromium, scrolls it from the newest to the oldest,
// and prints the first paint (from the click on the channel until its newest message is on screen), the same with
// the page's start-up counted (`fromPageStartMs`), and the frame times.
// Run: service/node_modules/.bin/tsx tests/e2e/chat/bench-chat-scroll.ts [count]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import { buildFrontEnd } from "../lib/front-end-build.ts";
import { repoRoot } from "../lib/paths.ts";
import { serveStatic } from "../lib/static-server.ts";

/** Waits until the page is ready for a step of the run, then lets it go on. */
async function handOver(page: Page, step: string): Promise<void> {
  await page.waitForFunction(
    (name) => (window as unknown as Record<string, unknown>)[`__${name}Ready`],
    step,
    { timeout: 300_000, polling: 100 },
  );
  await page.evaluate((name) => {
    (window as unknown as Record<string, unknown>)[`__${name}Go`] = true;
  }, step);
}

async function main(): Promise<void> {
  const outDir = mkdtempSync(join(tmpdir(), "murvela-chat-bench-"));
  // Nothing answers on this port: the page's few link previews fail at once, as they would offline.
  await buildFrontEnd({
    outDir,
    apiBase: "http://127.0.0.1:9",
    gatewayUrl: "ws://127.0.0.1:9/gateway",
    root: join(repoRoot, "web/chat/bench"),
  });
  const site = await serveStatic(outDir);
  const browser = await launchChromium();
  try {
    const run = async (open: "start" | "click") => {
      const page = await browser.newPage({
        viewport: { width: 1200, height: 800 },
      });
      await page.route(
        (url) => url.hostname !== "127.0.0.1",
        (route) => route.abort(),
      );
      page.on("pageerror", (error) => console.error(`page error: ${error.message}`));
      const count = process.argv[2] ? `&count=${process.argv[2]}` : "";
      await page.goto(`${site.url}/?open=${open}${count}`);
      let scrollMetrics: Record<string, number> | null = null;
      if (open === "click") {
        // The browser's own counts while scrolling (layouts, and milliseconds of script, style and layout), per
        // frame below.
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Performance.enable");
        const metrics = async () =>
          Object.fromEntries(
            (await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]),
          );
        await handOver(page, "open");
        await page.waitForFunction(
          () => (window as unknown as { __scrollReady?: boolean }).__scrollReady,
          null,
          {
            timeout: 300_000,
            polling: 100,
          },
        );
        const before = await metrics();
        await handOver(page, "scroll");
        await page.waitForFunction(() => (window as unknown as { __bench?: unknown }).__bench, null, {
          timeout: 300_000,
          polling: 500,
        });
        const after = await metrics();
        scrollMetrics = Object.fromEntries(
          ["LayoutCount", "ScriptDuration", "RecalcStyleDuration", "LayoutDuration"].map((name) => [
            name,
            (after[name] ?? 0) - (before[name] ?? 0),
          ]),
        );
      }
      const result = await page.waitForFunction(
        () => (window as unknown as { __bench?: unknown }).__bench,
        null,
        {
          timeout: 300_000,
          polling: 500,
        },
      );
      const figures = (await result.jsonValue()) as Record<string, number>;
      if (scrollMetrics !== null) {
        const counts = scrollMetrics;
        const perFrame = (name: string, scale: number) =>
          +((counts[name] * scale) / figures.frames).toFixed(2);
        figures.layoutsPerFrame = perFrame("LayoutCount", 1);
        figures.scriptMsPerFrame = perFrame("ScriptDuration", 1000);
        figures.styleMsPerFrame = perFrame("RecalcStyleDuration", 1000);
        figures.layoutMsPerFrame = perFrame("LayoutDuration", 1000);
      }
      await page.close();
      return figures;
    };
    const fromStart = await run("start");
    const opened = await run("click");
    console.log(JSON.stringify({ ...opened, fromPageStartMs: fromStart.firstPaintMs }, null, 2));
  } finally {
    await browser.close();
    await site.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

void main();
