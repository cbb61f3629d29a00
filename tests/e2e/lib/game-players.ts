// The game's suites in chromium: a signed-in player whose game frames are recorded, and where a tile of a room is
// on the screen.
import type { Browser, BrowserContext, Page } from "playwright-core";

export interface Player {
  context: BrowserContext;
  page: Page;
  /** The game frames the page sent, parsed. */
  sent: { t: string; d: Record<string, unknown> }[];
  received: { t: string; d: Record<string, unknown> }[];
}

/** The plaza is the "big" layout: 14 × 14 tiles, the room's image origin at (14 × 16 + 8, 68). */
const tileCentre = (x: number, y: number) => ({
  x: 232 + (x - y) * 16,
  y: 68 + (x + y + 1) * 8,
});

export async function gamePlayer(
  browser: Browser,
  siteUrl: string,
  who: { email: string; password: string },
  options: {
    viewport?: { width: number; height: number };
    hasTouch?: boolean;
    search?: string;
    /** Show the one-time welcome card; other suites play as users who have seen it. */
    welcome?: boolean;
  } = {},
): Promise<Player> {
  const context = await browser.newContext({
    viewport: options.viewport ?? { width: 1280, height: 800 },
    hasTouch: options.hasTouch,
  });
  // Two pages drawing a world each on a loaded two-core machine.
  context.setDefaultTimeout(90_000);
  const page = await context.newPage();
  const sent: Player["sent"] = [];
  const received: Player["received"] = [];
  const parse = (list: Player["sent"]) => (payload: string | Buffer) => {
    try {
      const frame = JSON.parse(String(payload)) as Player["sent"][number];
      if (/^(dravon|party|story|arena):/.test(frame.t)) list.push(frame);
    } catch {
      // heartbeats and other frames are not the game's
    }
  };
  page.on("pageerror", (error) => console.error("page error:", error.message));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning")
      console.error("page:", message.text());
  });
  page.on("websocket", (ws) => {
    ws.on("framesent", (event) => parse(sent)(event.payload));
    ws.on("framereceived", (event) => parse(received)(event.payload));
  });
  if (!options.welcome)
    await page.addInitScript(() => {
      const read = Storage.prototype.getItem;
      Storage.prototype.getItem = function (key: string) {
        return key.startsWith("dravo.game.beta-welcome.")
          ? "1"
          : read.call(this, key);
      };
    });
  // when the curtain went up and down, from the page's own clock
  await page.addInitScript(() => {
    const marks: { on: boolean; at: number }[] = [];
    (window as unknown as { curtainMarks: typeof marks }).curtainMarks = marks;
    new MutationObserver(() => {
      const curtain = document.querySelector(".mv-dravon-curtain");
      if (!curtain) return;
      const on = curtain.classList.contains("is-on");
      if (on && curtain.querySelector("canvas"))
        (window as unknown as { curtainCat: boolean }).curtainCat = true;
      if (marks.at(-1)?.on !== on) marks.push({ on, at: performance.now() });
    }).observe(document, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["class"],
    });
  });
  await page.goto(`${siteUrl}/?jogo${options.search ?? ""}`);
  await page.getByPlaceholder("E-mail").fill(who.email);
  await page.getByPlaceholder("Senha").fill(who.password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
  await page.getByTestId("game-stage").waitFor({ timeout: 90_000 });
  return { context, page, sent, received };
}

/** The client point of a tile's centre on the stage, from the zoom shown and the world's camera. */
export async function tilePoint(
  page: Page,
  x: number,
  y: number,
  up = 0,
): Promise<{ x: number; y: number }> {
  const box = (await page.locator(".mv-dravon-canvas").boundingBox())!;
  const scale = Number(
    (await page.getByTestId("zoom").textContent())!.replace("×", ""),
  );
  const transform = await page
    .locator(".mv-dravon-world")
    .evaluate((el) => (el as HTMLElement).style.transform);
  const [ox, oy] = [...transform.matchAll(/(-?[\d.]+)px/g)].map((m) =>
    Number(m[1]),
  );
  const centre = tileCentre(x, y);
  return {
    x: box.x + ox + centre.x * scale,
    y: box.y + oy + (centre.y - up) * scale,
  };
}

export const moves = (p: Player) =>
  p.sent
    .filter((f) => f.t === "dravon:move")
    .map((f) => f.d as { x: number; y: number });

export async function curtainDown(page: Page): Promise<void> {
  await page.waitForFunction(
    () => {
      const curtain = document.querySelector(".mv-dravon-curtain");
      return curtain !== null && !curtain.classList.contains("is-on");
    },
    null,
    { timeout: 90_000 },
  );
}

/** The client point of a tile's centre in a room whose floor has `rows` rows. */
export async function roomPoint(
  page: Page,
  rows: number,
  x: number,
  y: number,
  up = 0,
): Promise<{ x: number; y: number }> {
  const box = (await page.locator(".mv-dravon-canvas").boundingBox())!;
  const scale = Number(
    (await page.getByTestId("zoom").textContent())!.replace("×", ""),
  );
  const transform = await page
    .locator(".mv-dravon-world")
    .evaluate((el) => (el as HTMLElement).style.transform);
  const [ox, oy] = [...transform.matchAll(/(-?[\d.]+)px/g)].map((m) =>
    Number(m[1]),
  );
  const cx = rows * 16 + 8 + (x - y) * 16;
  const cy = 68 + (x + y + 1) * 8 - up;
  return { x: box.x + ox + cx * scale, y: box.y + oy + cy * scale };
}
