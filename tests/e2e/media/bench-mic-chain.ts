// Benchmark, not a test: the microphone chain of each noise mode on 60 s of audio in an offline audio context of
// headless chromium, rendered as fast as it goes; prints each mode's share of real time (one core renders it).
// Run: media-server/node_modules/.bin/tsx tests/e2e/media/bench-mic-chain.ts
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "../lib/browser.ts";
import { serveStatic } from "../lib/static-server.ts";
import { buildVoicePage } from "../lib/voice-page.ts";

const kSeconds = 60;
const kModes = ["empty", "gate", "rnnoise", "deepfilter"] as const;

async function main(): Promise<void> {
  const outDir = mkdtempSync(join(tmpdir(), "murvela-bench-mic-"));
  await buildVoicePage(outDir);
  const server = await serveStatic(outDir);
  const browser = await launchChromium();
  try {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => "voiceTest" in window);
    for (const mode of kModes) {
      const runs: string[] = [];
      for (let run = 0; run < 3; run++) {
        const share = await page
          .evaluate(
            ([m, s]) =>
              (window as any).voiceTest.renderChain(m, s) as Promise<number>,
            [mode, kSeconds] as const,
          )
          .then((rtf) => `${(rtf * 100).toFixed(2)} %`)
          .catch(
            (error: Error) => `unavailable (${error.message.split("\n")[0]})`,
          );
        runs.push(share);
      }
      console.log(`${mode.padEnd(10)} ${runs.join("  ")}`);
    }
  } finally {
    await browser.close();
    await server.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

await main();
