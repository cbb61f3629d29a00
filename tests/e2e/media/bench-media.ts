// Benchmark, not a test: six people unmuted and one camera with simulcast in a room of the local media server for
// 30 s, inside a network namespace; prints the server's CPU (share of one core) and memory.
// Run: media-server/node_modules/.bin/tsx tests/e2e/media/bench-media.ts
import type { Page } from "playwright-core";
import { openRoomPage } from "../lib/media-page.ts";
import { kMediaUrl, MediaStack } from "../lib/media-stack.ts";
import { waitFor } from "../lib/ports.ts";
import { descendants, usage } from "../lib/processes.ts";

const kSeconds = 30;
const people = ["ana", "bia", "caio", "duda", "enzo", "fabi"];

const run = <T>(page: Page, source: string, arg?: unknown): Promise<T> =>
  page.evaluate(([code, value]) => new Function("m", "arg", code)((window as any).media, value), [
    source,
    arg,
  ] as const) as Promise<T>;

async function main(): Promise<void> {
  const stack = await MediaStack.start();
  try {
    const browser = await stack.browser();
    const pages = await Promise.all(people.map(async () => (await openRoomPage(browser)).page));
    await Promise.all(
      pages.map((page, i) =>
        run(page, "return m.connect(arg.url, arg.token);", {
          url: kMediaUrl,
          token: stack.token(people[i]!),
        }),
      ),
    );
    await Promise.all(pages.map((page) => run(page, "return m.microphone(true);")));
    await run(pages[0]!, "return m.camera(true);");
    await waitFor(
      "everyone to receive the camera",
      async () => {
        const frames = await Promise.all(
          pages.slice(1).map((page) => run<{ frames: number }>(page, "return m.video('ana');")),
        );
        return frames.every((video) => video.frames > 0) ? true : undefined;
      },
      60_000,
    );
    const server = () => [stack.mediaPid!, ...descendants(stack.mediaPid!).map(({ pid }) => pid)];
    const start = usage(server());
    const startedAt = Date.now();
    let peakRss = start.rssBytes;
    while (Date.now() - startedAt < kSeconds * 1000) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      peakRss = Math.max(peakRss, usage(server()).rssBytes);
    }
    const end = usage(server());
    const elapsed = (Date.now() - startedAt) / 1000;
    const frames = await Promise.all(
      pages.slice(1).map((page) => run<{ frames: number }>(page, "return m.video('ana');")),
    );
    const sent = await run<string>(
      pages[0]!,
      `return (async () => {
        const pub = [...m.room().localParticipant.trackPublications.values()].find((t) => t.kind === "video");
        const out = [];
        (await pub.track.sender.getStats()).forEach((s) => s.type === "outbound-rtp" && out.push(s.rid + " " + s.framesSent + " " + (s.frameWidth || 0) + "px"));
        return out.sort().join(", ");
      })();`,
    );
    console.log(`media server, ${people.length} people unmuted and one camera for ${elapsed.toFixed(0)} s:`);
    console.log(`  CPU: ${((100 * (end.cpuSeconds - start.cpuSeconds)) / elapsed).toFixed(1)} % of one core`);
    console.log(
      `  memory: ${(end.rssBytes / 2 ** 20).toFixed(0)} MiB resident at the end, ${(peakRss / 2 ** 20).toFixed(0)} MiB at most`,
    );
    console.log(`  camera frames sent by its layers: ${sent}`);
    console.log(
      `  camera frames decoded by the five others: ${frames.map((video) => video.frames).join(", ")}`,
    );
  } finally {
    await stack.stop();
  }
}

await main();
