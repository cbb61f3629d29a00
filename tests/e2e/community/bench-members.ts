// Benchmark, not a test: the desktop program signed in to a server of 1, 1,000 and 10,000 members (the local
// service seeded for each), then a storm of messages in the open channel. For each server it prints how long after
// the composer the member list is on screen (and from the click on "Entrar"), the RSS of the program's processes
// 5 s later, the DOM's size and the frame times while the member list scrolls from top to bottom; for the storm,
// the pins requests the page made and the CPU time of the page's renderer main thread per message.
// Run after a build: service/node_modules/.bin/tsx tests/e2e/community/bench-members.ts [sizes…]
import { loadavg } from "node:os";
import { descendants, threadCpuSeconds, usage } from "../lib/processes.ts";
import { signInOnDesktop } from "../lib/desktop.ts";
import { startSeededDesktop, type SeededDesktop } from "../lib/seeded-desktop.ts";

const sizes = process.argv.slice(2).map(Number).filter(Boolean);
const STORM_PER_SECOND = 100;
const STORM_SECONDS = 10;
const SCROLL_FRAMES = 600;
const PASSWORD = "senha-de-teste-1";
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
const load = () => loadavg()[0].toFixed(1);

function seedOf(count: number) {
  const people = Array.from({ length: count - 1 }, (_, i) => ({
    email: `p${i}@t`,
    password: PASSWORD,
    username: `p${i}`,
    name: `Pessoa ${i}`,
  }));
  return {
    users: [{ email: "ana@t", password: PASSWORD, username: "ana", name: "Ana" }, ...people],
    servers: [{ name: "Clube", owner: "ana", members: people.map((p) => p.username) }],
  };
}

// In the page, set before the sign-in: when the composer and then the first member rows reach the screen (the
// frame after each appears), from the click on "Entrar".
const kWatch = `window.__shown = new Promise((resolve) => {
  const clickedAt = performance.now();
  let composerAt = null;
  const frame = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
  const check = async () => {
    if (composerAt === null && document.querySelector('textarea[aria-label^="Mensagem para"]')) {
      composerAt = 0;
      await frame();
      composerAt = performance.now();
    }
    if (composerAt && document.querySelector('aside[aria-label="Membros"] button')) {
      observer.disconnect();
      await frame();
      resolve({ clickedAt, composerAt, membersAt: performance.now() });
    }
  };
  const observer = new MutationObserver(() => void check());
  observer.observe(document, { subtree: true, childList: true });
})`;

// In the page: the member list scrolled from the top, a step a frame, the frame times' 95th percentile.
const kScroll = `(async () => {
  const scroller = [...document.querySelectorAll('aside[aria-label="Membros"] div')].find(
    (el) => getComputedStyle(el).overflowY === "auto",
  );
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  const times = [];
  let last = await frame();
  for (let i = 0; i < ${SCROLL_FRAMES}; i++) {
    scroller.scrollTop += 400;
    const now = await frame();
    times.push(now - last);
    last = now;
    if (scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight) break;
  }
  times.sort((a, b) => a - b);
  return { p95: times[Math.floor(times.length * 0.95)], frames: times.length };
})()`;

async function signedIn(count: number): Promise<SeededDesktop & { shown: Record<string, number> }> {
  const desktop = await startSeededDesktop(seedOf(count));
  const { page } = desktop;
  await page.until("the sign-in screen", `!!document.querySelector('input[placeholder="E-mail"]')`, 120_000);
  await page.evaluate(`void (${kWatch})`);
  await signInOnDesktop(page, { email: "ana@t", password: PASSWORD });
  const shown = await page.evaluate<Record<string, number>>("window.__shown");
  return { ...desktop, shown };
}

async function members(count: number): Promise<void> {
  const desktop = await signedIn(count);
  try {
    const { page, program, shown } = desktop;
    const pids = () => [program.process.pid!, ...descendants(program.process.pid!).map((p) => p.pid)];
    await sleep(5000);
    const rss = usage(pids()).rssBytes / 2 ** 20;
    const nodes = await page.evaluate<number>("document.getElementsByTagName('*').length");
    const scroll = await page.evaluate<{ p95: number; frames: number }>(kScroll);
    console.log(
      `members ${count}: shown ${(shown.membersAt - shown.composerAt).toFixed(0)} ms after the composer, ` +
        `RSS ${rss.toFixed(0)} MiB, scroll p95 ${scroll.p95.toFixed(1)} ms ` +
        `(from the click ${(shown.membersAt - shown.clickedAt).toFixed(0)} ms, DOM nodes ${nodes}, ` +
        `${scroll.frames} frames, load ${load()})`,
    );
  } finally {
    await desktop.stop();
  }
}

async function storm(): Promise<void> {
  const desktop = await signedIn(2);
  try {
    const { page, program, service, seeded } = desktop;
    const server = seeded.servers[0] as unknown as { textChannels: { id: string }[] };
    const channelId = server.textChannels[0].id;
    const [ana, bia] = seeded.users;
    let pinRequests = 0;
    await page.send("Network.enable");
    page.on("Network.requestWillBeSent", (params) => {
      const { request } = params as { request: { url: string; method: string } };
      if (request.method === "GET" && /\/channels\/[^/]+\/pins/.test(request.url)) pinRequests++;
    });
    await sleep(2000);
    const renderers = () =>
      new Map(
        descendants(program.process.pid!)
          .filter((p) => /--type=(renderer|zygote)/.test(p.command))
          .map((p) => [p.pid, threadCpuSeconds(p.pid, p.pid)] as const),
      );
    const before = renderers();
    const total = STORM_PER_SECOND * STORM_SECONDS;
    const startedAt = Date.now();
    for (let i = 0; i < total; i++) {
      const message = {
        id: `storm-${i}`,
        channelId,
        authorId: bia.id,
        authorName: "Pessoa 0",
        content: `mensagem ${i}`,
        createdAt: Date.now(),
      };
      await service.call("POST", "/test/inject", {
        userId: ana.id,
        frame: { t: "message:new", d: { message } },
      });
      await sleep(startedAt + ((i + 1) * 1000) / STORM_PER_SECOND - Date.now());
    }
    await page.until("the last message", `!!document.getElementById("msg-storm-${total - 1}")`, 60_000);
    await sleep(1000);
    const spent = [...renderers()]
      .map(([pid, now]) => now - (before.get(pid) ?? now))
      .filter(Number.isFinite);
    const mainMs = (Math.max(...spent) * 1000) / total;
    console.log(
      `storm ${STORM_PER_SECOND}/s: pins requests ${pinRequests}, renderer main ${mainMs.toFixed(2)} ms per message ` +
        `(${total} messages, load ${load()})`,
    );
  } finally {
    await desktop.stop();
  }
}

async function main(): Promise<void> {
  for (const count of sizes.length ? sizes : [1, 1000, 10_000]) await members(count);
  await storm();
}

main().then(
  () => process.exit(0),
  (error: unknown) => {
    console.error(error);
    process.exit(1);
  },
);
