// Benchmark, not a test: six people talk in one room of the local media server for 60 s, each a chromium page with
// the real engine; prints per page the engine's own main-thread time per second (speaking loop and round-trip
// probe) and its JavaScript heap after a collection at the start, each minute and at the end.
// Run (as root, for the network namespace): service/node_modules/.bin/tsx tests/e2e/voice/bench-voice-room.ts [seconds]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";
import { buildVoicePage, openVoicePage } from "../lib/voice-page.ts";

const kPeople = 6;

// Wraps the engine's two periodic jobs to add up their time on the page's thread.
const kMeter = `(() => {
  const engine = window.voiceTest.engine;
  const meter = { speakingMs: 0, speakingTicks: 0, rttMs: 0, rttCalls: 0 };
  const tick = engine.speaking.tick.bind(engine.speaking);
  engine.speaking.tick = () => {
    const t = performance.now();
    tick();
    meter.speakingMs += performance.now() - t;
    meter.speakingTicks++;
  };
  // The probe's own work: the call up to its wait for the report, then the report's reading once it arrived.
  const track = engine.micTrack();
  const stats = track.getRTCStatsReport.bind(track);
  let arrived = 0;
  track.getRTCStatsReport = () => stats().then((report) => ((arrived = performance.now()), report));
  const rtt = engine.stats.currentRttMs.bind(engine.stats);
  engine.stats.currentRttMs = () => {
    const t = performance.now();
    const result = rtt();
    meter.rttMs += performance.now() - t;
    meter.rttCalls++;
    return result.then((ms) => ((meter.rttMs += performance.now() - arrived), ms));
  };
  window.voiceMeter = meter;
})()`;

interface PageFigures {
  speakingMsPerS: number;
  rttMsPerS: number;
  heapStartMb: number;
  heapEndMb: number;
}

async function heapMb(page: Page): Promise<number> {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("HeapProfiler.collectGarbage");
  const { usedSize } = (await cdp.send("Runtime.getHeapUsage")) as { usedSize: number };
  await cdp.detach();
  return usedSize / 2 ** 20;
}

async function main(): Promise<void> {
  const seconds = Number(process.argv[2] ?? 60);
  const outDir = mkdtempSync(join(tmpdir(), "murvela-voice-bench-"));
  const stack = await MediaStack.start();
  try {
    await buildVoicePage(outDir);
    const browser = await stack.browser();
    const pages: Page[] = [];
    for (let i = 0; i < kPeople; i++) {
      const page = await openVoicePage(browser, outDir);
      const token = stack.token(`p${i}`, "sala");
      await page.evaluate(
        ([url, t]) => (window as any).voiceTest.setToken("sala", { livekitUrl: url, token: t }),
        [kMediaUrl, token] as const,
      );
      await page.evaluate(() => (window as any).voiceTest.engine.join("sala"));
      pages.push(page);
    }
    const dump = async () => {
      for (const page of pages) {
        console.error(
          JSON.stringify(
            await page.evaluate(() => {
              const room = (window as any).voiceTest.engine.room;
              return [...room.remoteParticipants.values()].map((p: any) => [
                p.identity,
                [...p.trackPublications.values()].map((t: any) => [
                  t.source,
                  t.isSubscribed,
                  t.subscriptionStatus,
                ]),
              ]);
            }),
          ),
        );
      }
      console.error(stack.mediaLog.join("").slice(-3000));
    };
    await waitFor(
      "everyone to hear everyone",
      async () => {
        const counts = await Promise.all(
          pages.map((p) => p.evaluate(() => document.querySelectorAll("[data-dravo-audio]").length)),
        );
        return counts.every((n) => n === kPeople - 1) || undefined;
      },
      120_000,
    ).catch(async (error) => {
      await dump();
      throw error;
    });
    // The test page's own record of events would grow; only the engine's memory counts.
    for (const page of pages)
      await page.evaluate(() => {
        const events = (window as any).voiceTest.events;
        events.length = 0;
        events.push = () => 0;
      });
    for (const page of pages) await page.evaluate(kMeter);
    const heapStart = await Promise.all(pages.map(heapMb));
    // The heap after a collection each minute: warming up flattens out, a leak keeps climbing.
    const heapByMinute: number[][] = [heapStart];
    for (let elapsed = 0; elapsed < seconds;) {
      const step = Math.min(60, seconds - elapsed);
      await new Promise((resolve) => setTimeout(resolve, step * 1000));
      elapsed += step;
      if (elapsed < seconds) heapByMinute.push(await Promise.all(pages.map(heapMb)));
    }
    const meters = await Promise.all(pages.map((p) => p.evaluate(() => (window as any).voiceMeter)));
    const heapEnd = await Promise.all(pages.map(heapMb));
    heapByMinute.push(heapEnd);
    const figures: PageFigures[] = pages.map((_, i) => ({
      speakingMsPerS: meters[i].speakingMs / seconds,
      rttMsPerS: meters[i].rttMs / seconds,
      heapStartMb: heapStart[i],
      heapEndMb: heapEnd[i],
    }));
    const round = (n: number) => Math.round(n * 100) / 100;
    console.log(
      JSON.stringify(
        {
          people: kPeople,
          seconds,
          pages: figures.map((f) => Object.fromEntries(Object.entries(f).map(([k, v]) => [k, round(v)]))),
          speakingTicksPerS: round(meters[0].speakingTicks / seconds),
          heapMbByMinute: pages.map((_, i) => heapByMinute.map((sample) => round(sample[i]))),
        },
        null,
        2,
      ),
    );
  } finally {
    await stack.stop();
    rmSync(outDir, { recursive: true, force: true });
  }
}

void main();
