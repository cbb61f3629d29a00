// The app's real game screen for a benchmark of the desktop program's engine: the local service seeded with a
// settled player, the program or Debian's chromium (a window showing the same built page) signed in with the game
// entered, the own cat walking between two tiles of the plaza, and what the engine composites and repaints.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { openChromium } from "./bench-sides.ts";
import type { CdpPage } from "./cdp.ts";
import { signInOnDesktop, startDesktop, withKeyring } from "./desktop.ts";
import { startDisplay } from "./display.ts";
import { startOnBuiltPort } from "./built-service.ts";
import { webDist } from "./paths.ts";
import { ana } from "./people.ts";
import { descendants, threadCpuSeconds, usage } from "./processes.ts";
import { serveStatic } from "./static-server.ts";

export type Side = "program" | "chromium";

export interface GameScreen {
  side: Side;
  page: CdpPage;
  pid: number;
  stop(): Promise<void>;
}

const kLoadMs = 120_000;
const js = (value: unknown) => JSON.stringify(value);
const buttonNamed = (text: string) =>
  `(document.querySelector('button[aria-label=${js(text)}], button[title=${js(text)}]') ?? ` +
  `[...document.querySelectorAll("button")].find((b) => b.textContent === ${js(text)}))`;

/**
 * A seeded service, a display and one side signed in as a settled player, standing in the plaza; for the fight, in
 * the training arena with its boss summoned.
 */
export async function openGameScreen(side: Side, scene: "plaza" | "fight"): Promise<GameScreen> {
  const stops: (() => Promise<void>)[] = [];
  const stop = async () => {
    for (const step of stops.splice(0).reverse()) await step().catch(() => undefined);
  };
  try {
    const service: LocalService = await startOnBuiltPort();
    stops.push(() => service.stop());
    const answer = await service.call("POST", "/test/seed", { users: [ana], servers: [] });
    if (answer.status !== 200) throw new Error("seeding failed");
    const anaId = (answer.json as { users: { id: string }[] }).users[0]!.id;
    await service.call("POST", "/test/game/home", { username: "ana", settled: true, kitTaken: true });
    const display = await startDisplay();
    stops.push(() => display.stop());
    let page: CdpPage;
    let pid: number;
    if (side === "program") {
      const program = await startDesktop(display, {}, [withKeyring]);
      stops.push(() => program.stop());
      page = await program.page((url) => url.startsWith("murvela://app/"));
      pid = program.process.pid!;
    } else {
      // the built page talks to the service on the built port, as the program's does
      const site = await serveStatic(webDist);
      stops.push(() => site.close());
      const browser = await openChromium(display, `${site.url}/`);
      stops.push(() => browser.stop());
      page = browser.page;
      pid = browser.child.pid!;
    }
    await page.until(
      "the sign-in screen",
      `!!document.querySelector('input[placeholder="E-mail"]')`,
      kLoadMs,
    );
    // a player who has chosen a style and seen the game's one-time welcome card, whose pieces would move over the
    // room; the season is the calendar's on both sides
    await page.evaluate(`localStorage.setItem("dravo.uiVersionChosen", "1");
      localStorage.setItem(${js(`dravo.game.beta-welcome.${anaId}`)}, "1")`);
    await signInOnDesktop(page, ana);
    await page.until("the rail's game button", `!!${buttonNamed("Jogo")}`, kLoadMs);
    await page.evaluate(`${buttonNamed("Jogo")}.click()`);
    await page.until(
      "the plaza's keepers",
      `[...document.querySelectorAll(".mv-dravon-tag")].some((t) => t.textContent === "Rumo")`,
      kLoadMs,
    );
    // the curtain went up over the room and down again
    const curtainDown = `(() => {
      const curtain = document.querySelector(".mv-dravon-curtain");
      return curtain !== null && !curtain.classList.contains("is-on");
    })()`;
    await page.until("the curtain down", curtainDown, kLoadMs);
    if (scene === "fight") {
      await page.evaluate(`${buttonNamed("Explorar")}.click()`);
      const arena = `[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Arena de Treino"))`;
      await page.until("the arena in the places", `!!${arena}`, kLoadMs);
      await page.evaluate(`${arena}.click()`);
      const boss = `[...document.querySelectorAll("button")].find((b) => b.textContent.startsWith("Chefe"))`;
      await page.until("the arena's panel", `!!${boss}`, kLoadMs);
      await page.until("the curtain down", curtainDown, kLoadMs);
      await page.evaluate(`${boss}.click()`);
      await page.until("the boss", `!!document.querySelector('[data-testid="boss-bar"]')`, kLoadMs);
    }
    await new Promise((resolve) => setTimeout(resolve, 2000));
    if (process.env.BENCH_SHOTS) {
      mkdirSync(process.env.BENCH_SHOTS, { recursive: true });
      writeFileSync(join(process.env.BENCH_SHOTS, `${scene}-${side}.png`), await page.screenshot());
    }
    return { side, page, pid, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/** The page point of a plaza tile's centre (14 × 14 tiles), from the canvas's box, the zoom and the room's offset. */
const tilePoint = (x: number, y: number) => `(() => {
  const box = document.querySelector(".mv-dravon-canvas").getBoundingClientRect();
  const scale = Number(document.querySelector('[data-testid="zoom"]').textContent.replace("×", ""));
  const [ox, oy] = [...document.querySelector(".mv-dravon-world").style.transform.matchAll(/(-?[\\d.]+)px/g)]
    .map((m) => Number(m[1]));
  const cx = 14 * 16 + 8 + (${x} - ${y}) * 16;
  const cy = 68 + (${x} + ${y} + 1) * 8;
  return { x: Math.round(box.x + ox + cx * scale), y: Math.round(box.y + oy + cy * scale) };
})()`;

/** Walks the own cat to and fro between two tiles of the plaza, a click every 1.5 s, until stopped. */
export function walkToAndFro(page: CdpPage): () => Promise<void> {
  const tiles = [
    [4, 9],
    [9, 4],
  ] as const;
  let going = true;
  let turn = 0;
  const done = (async () => {
    while (going) {
      const [x, y] = tiles[turn++ % 2]!;
      const point = await page.evaluate<{ x: number; y: number }>(tilePoint(x, y));
      await page.click(point.x, point.y);
      await new Promise((resolve) => setTimeout(resolve, 1500));
    }
  })();
  return async () => {
    going = false;
    await done;
  };
}

/** CPU seconds of a process and everything below it. */
const treeCpu = (pid: number) => usage([pid, ...descendants(pid).map((p) => p.pid)]).cpuSeconds;

/** CPU seconds of every thread below a side's first process, by thread name. */
function threadsByName(pid: number): Map<string, number> {
  const spent = new Map<string, number>();
  for (const p of [{ pid }, ...descendants(pid)]) {
    let tids: string[] = [];
    try {
      tids = readdirSync(`/proc/${p.pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      let name = "?";
      try {
        name = readFileSync(`/proc/${p.pid}/task/${tid}/comm`, "utf8").trim();
      } catch {
        continue;
      }
      const seconds = threadCpuSeconds(p.pid, Number(tid));
      if (Number.isFinite(seconds)) spent.set(name, (spent.get(name) ?? 0) + seconds);
    }
  }
  return spent;
}

export interface GameScreenSample {
  fps: number;
  /** CPU ms of all the side's processes per frame the page drew. */
  cpuPerFrameMs: number;
  /** Share of one core, in per cent. */
  cpu: number;
  /** The threads that took most, as shares of one core. */
  busiest: string;
}

/** Over `seconds`, the page's frames and the CPU of the side's processes, the own cat walking. */
export async function measureGameScreen(screen: GameScreen, seconds: number): Promise<GameScreenSample> {
  const selfTag = `document.querySelector(".mv-dravon-tag.is-self")?.style.transform ?? ""`;
  const standing = await screen.page.evaluate<string>(selfTag);
  const stopWalking = walkToAndFro(screen.page);
  await screen.page.until("the own cat walking", `${selfTag} !== ${JSON.stringify(standing)}`, 10_000);
  await screen.page.evaluate(`(() => {
    window.__frames = 0;
    const step = () => { window.__frames++; requestAnimationFrame(step); };
    requestAnimationFrame(step);
    return true;
  })()`);
  const from = { cpu: treeCpu(screen.pid), threads: threadsByName(screen.pid), at: Date.now() };
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const frames = await screen.page.evaluate<number>("window.__frames");
  const elapsed = (Date.now() - from.at) / 1000;
  const cpuSeconds = treeCpu(screen.pid) - from.cpu;
  const threads = threadsByName(screen.pid);
  await stopWalking();
  const busiest = [...threads]
    .map(([name, now]) => [name, (now - (from.threads.get(name) ?? 0)) / elapsed] as const)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 6)
    .map(([name, share]) => `${name} ${(share * 100).toFixed(0)} %`)
    .join(", ");
  return {
    fps: +(frames / elapsed).toFixed(1),
    cpuPerFrameMs: +((cpuSeconds * 1000) / Math.max(1, frames)).toFixed(2),
    cpu: +((cpuSeconds / elapsed) * 100).toFixed(1),
    busiest,
  };
}

interface Layer {
  layerId: string;
  parentLayerId?: string;
  backendNodeId?: number;
  width: number;
  height: number;
  drawsContent: boolean;
  paintCount?: number;
}

/**
 * The page's composited layers that draw, with how often each was painted over `seconds` while the cat walks and
 * why the engine made it a layer, the most painted first.
 */
export async function layerDump(screen: GameScreen, seconds: number): Promise<string[]> {
  const { page } = screen;
  let latest: Layer[] = [];
  page.on("LayerTree.layerTreeDidChange", (params) => {
    const { layers } = params as { layers?: Layer[] };
    if (layers) latest = layers;
  });
  await page.send("DOM.enable");
  await page.send("LayerTree.enable");
  const stopWalking = walkToAndFro(page);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const before = new Map(latest.map((l) => [l.layerId, l.paintCount ?? 0]));
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  await stopWalking();
  const rows: { paints: number; text: string }[] = [];
  for (const layer of latest.filter((l) => l.drawsContent)) {
    const paints = (layer.paintCount ?? 0) - (before.get(layer.layerId) ?? 0);
    const { compositingReasons } = await page
      .send<{ compositingReasons: string[] }>("LayerTree.compositingReasons", { layerId: layer.layerId })
      .catch(() => ({ compositingReasons: ["?"] }));
    let node = "";
    if (layer.backendNodeId) {
      const described = await page
        .send<{ node: { localName: string; attributes?: string[] } }>("DOM.describeNode", {
          backendNodeId: layer.backendNodeId,
        })
        .catch(() => null);
      if (described) {
        const attributes = described.node.attributes ?? [];
        const classIndex = attributes.indexOf("class");
        node = `${described.node.localName}${classIndex >= 0 ? `.${attributes[classIndex + 1]!.split(" ")[0]}` : ""}`;
      }
    }
    rows.push({
      paints,
      text: `${layer.width}x${layer.height} ${node || "-"}: painted ${paints} times in ${seconds} s (${compositingReasons.join(", ") || "root"})`,
    });
  }
  await page.send("LayerTree.disable");
  rows.sort((a, b) => b.paints - a.paints);
  const still = rows.filter((r) => r.paints === 0).length;
  return [...rows.filter((r) => r.paints > 0).map((r) => r.text), `${still} more layers painted 0 times`];
}
