// The game in the desktop program against the local service: a settled player opens the game and the plaza draws
// in the program's own engine; the display's frame rate while it runs is printed for the record.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import { signInOnDesktop, startDesktop, withKeyring, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { ana } from "../lib/people.ts";
import { join } from "node:path";
import { PNG } from "pngjs";
import { repoRoot } from "../lib/paths.ts";

let service: LocalService;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;

holdBuiltPortForSuite();

beforeAll(async () => {
  service = await startOnBuiltPort();
  expect((await service.call("POST", "/test/seed", { users: [ana], servers: [] })).status).toBe(200);
  await service.call("POST", "/test/game/home", { username: "ana", settled: true, kitTaken: true });
  display = await startDisplay();
  program = await startDesktop(display, {}, [withKeyring]);
  page = await program.page((url) => url.startsWith("murvela://app/"));
}, 150_000);
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
  await service?.stop();
});

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression, 90_000);
const buttonNamed = (text: string) =>
  `[...document.querySelectorAll("button")].find((b) => b.textContent === ${js(text)})`;

it("draws the plaza in the desktop program", async () => {
  await signInOnDesktop(page, ana);
  await until(
    "the rail's game button",
    `!!document.querySelector('button[aria-label="Jogo"], button[title="Jogo"]') || !!${buttonNamed("Jogo")}`,
  );
  await page.evaluate(
    `(document.querySelector('button[aria-label="Jogo"], button[title="Jogo"]') ?? ${buttonNamed("Jogo")}).click()`,
  );
  await until(
    "the plaza's keepers",
    `[...document.querySelectorAll(".mv-dravon-tag")].some((t) => t.textContent === "Rumo")`,
  );
  await until("the curtain down", `!document.querySelector(".mv-dravon-curtain.is-on")`);
  // the canvas holds the room: many colours, not one fill. Its pixels are read from the screen, as the program's
  // canvas hands them to the engine's compositor and has no context of its own to read back.
  const stage = await page.evaluate<{ x: number; y: number; width: number; height: number }>(`(() => {
    const { x, y, width, height } = document.querySelector('[data-testid="game-stage"]').getBoundingClientRect();
    return { x, y, width, height };
  })()`);
  const shot = await page.send<{ data: string }>("Page.captureScreenshot", {
    format: "png",
    clip: { ...stage, scale: 1 },
  });
  const { data } = PNG.sync.read(Buffer.from(shot.data, "base64"));
  const seen = new Set<number>();
  for (let i = 0; i < data.length; i += 4 * 97)
    seen.add((data[i]! << 16) | (data[i + 1]! << 8) | data[i + 2]!);
  const colours = seen.size;
  expect(colours).toBeGreaterThan(40);
  const rate = await page.evaluate<number>(`new Promise((done) => {
    let n = 0;
    const start = performance.now();
    const step = () => (performance.now() - start < 3000 ? (n++, requestAnimationFrame(step)) : done(n / 3));
    requestAnimationFrame(step);
  })`);
  console.log(`game plaza in the desktop program: ${rate.toFixed(1)} display frames a second`);
  expect(rate).toBeGreaterThan(0);
});
