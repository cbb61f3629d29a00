// Benchmark, not a test: renders a channel of 10,000 messages in chromium, scrolls it from the newest to the oldest,
// and prints the first paint (until the newest message is on screen) and the frame times. Run: service/node_modules/.bin/tsx tests/e2e/chat/bench-chat-scroll.ts
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "../lib/browser.ts";
import { buildFrontEnd } from "../lib/front-end-build.ts";
import { repoRoot } from "../lib/paths.ts";
import { serveStatic } from "../lib/static-server.ts";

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
    const page = await browser.newPage({
      viewport: { width: 1200, height: 800 },
    });
    await page.route(
      (url) => url.hostname !== "127.0.0.1",
      (route) => route.abort(),
    );
    page.on("pageerror", (error) =>
      console.error(`page error: ${error.message}`),
    );
    await page.goto(
      site.url + "/" + (process.argv[2] ? `?count=${process.argv[2]}` : ""),
    );
    const result = await page.waitForFunction(
      () => (window as unknown as { __bench?: unknown }).__bench,
      null,
      {
        timeout: 300_000,
        polling: 500,
      },
    );
    console.log(JSON.stringify(await result.jsonValue(), null, 2));
  } finally {
    await browser.close();
    await site.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

void main();
