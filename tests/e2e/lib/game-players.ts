// The game's suites in chromium: a signed-in player whose game frames are recorded, and where a tile of a room is
// on the screen.
import type { BrowserContext, Page } from "playwright-core";
import { kQuietStart, type WebStack } from "./web-stack.ts";

export interface Player {
  context: BrowserContext;
  page: Page;
  /** The game frames the page sent, parsed. */
  sent: { t: string; d: Record<string, unknown> }[];
  received: { t: string; d: Record<string, unknown> }[];
}

export async function gamePlayer(
  stack: Pick<WebStack, "context" | "site">,
  who: { email: string; password: string },
  options: {
    viewport?: { width: number; height: number };
    hasTouch?: boolean;
    search?: string;
    /** Show the one-time welcome card; other suites play as users who have seen it. */
    welcome?: boolean;
    /** Open the whole program and its game tab, with the navigation column, instead of the game alone. */
    app?: boolean;
  } = {},
): Promise<Player> {
  const context = await stack.context({
    viewport: options.viewport ?? { width: 1280, height: 800 },
    hasTouch: options.hasTouch,
    // the whole program would first ask for a style
    ...(options.app ? { initScript: kQuietStart } : {}),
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
  await page.goto(options.app ? `${stack.site.url}/` : `${stack.site.url}/?jogo${options.search ?? ""}`);
  await page.getByPlaceholder("E-mail").fill(who.email);
  await page.getByPlaceholder("Senha").fill(who.password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
  if (options.app) await page.getByRole("button", { name: "Jogo", exact: true }).click();
  await page.getByTestId("game-stage").waitFor({ timeout: 90_000 });
  return { context, page, sent, received };
}

/** The client point of a tile's centre in the plaza, the "big" layout of 14 × 14 tiles. */
export const tilePoint = (page: Page, x: number, y: number, up = 0) => roomPoint(page, 14, x, y, up);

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

/** The tile the own cat stands on (fractional while it walks), read back from its name tag in a room of `rows` rows. */
export async function ownTile(page: Page, rows: number): Promise<{ x: number; y: number } | null> {
  const transform = await page
    .locator(".mv-dravon-tag.is-self")
    .evaluate((el) => (el as HTMLElement).style.transform)
    .catch(() => "");
  // "translate(calc(X px - 50%), Y px)", in whichever order the browser writes the calc
  const found = [...transform.matchAll(/(-?[\d.]+)px/g)].map((m) => m[1]!);
  if (found.length !== 2) return null;
  const scale = Number((await page.getByTestId("zoom").textContent())!.replace("×", ""));
  // the tag hangs 3 px below the tile's centre
  const along = (Number(found[0]) / scale - rows * 16 - 8) / 16;
  const across = (Number(found[1]) / scale - 3 - 68) / 8 - 1;
  return { x: (along + across) / 2, y: (across - along) / 2 };
}
