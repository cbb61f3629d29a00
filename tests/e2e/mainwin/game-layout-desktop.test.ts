// The game's controls in the desktop program's own engine at its smallest window, 960×620, at every UI scale: each
// is inside the window and nothing lies on it. The chromium suite (web/game-layout) checks more views; this one
// shows the older engine, which reports boxes in the page's units under the scale, lays the plaza out alike.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import { signInOnDesktop, startDesktop, withKeyring, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { ana } from "../lib/people.ts";
import { UI_SCALES } from "../../../web/shell/styles/ui-scale.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";
import { waitFor } from "../lib/ports.ts";

let service: LocalService;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;

holdBuiltPortForSuite();

beforeAll(async () => {
  service = await startOnBuiltPort();
  // a new player: the first visit's cards come before the plaza
  await service.call("POST", "/test/seed", { users: [ana], servers: [] });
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
const buttonNamed = (text: string) =>
  `[...document.querySelectorAll("button")].find((b) => b.textContent === ${js(text)})`;

const plazaControls = `{
    "Meu gato": named("Meu gato"),
    Grupo: named("Grupo"),
    Explorar: named("Explorar"),
    Novidades: named("Novidades"),
    "skill slot 1": slots()[0],
    "skill slot 4": slots()[3],
    "Falar na cabana": document.querySelector('[aria-label="Falar na cabana"]'),
    "user panel": document.querySelector('[data-testid="game-bar"]'),
  }`;
const inDialog = (label: string, selector: string) =>
  `document.querySelector('[role="dialog"][aria-label=${js(label)}]')?.querySelector(${js(selector)})`;
const welcomeControls = `{
    heading: ${inDialog("Beta fechado", "h2")},
    "Bora jogar": named("Bora jogar"),
  }`;
const createCatControls = `{
    title: ${inDialog("Crie o seu gato", "h2")},
    "first line": ${inDialog("Crie o seu gato", "p")},
  }`;
const guideControls = `{
    "guide's line": ${inDialog("Conversa com Rumo", '[data-testid="stand-line"]')},
    "Meu gato": named("Meu gato"),
  }`;

/**
 * The controls (an object expression over `named` and `slots`) that fall short, by name, and a stage scrolled inside
 * its frame; boxes and hit points converted between the page's and the window's units.
 */
const faults = (controlsExpression: string) => `(() => {
  const scale = Number(getComputedStyle(document.documentElement).getPropertyValue("--ui-scale") || 1);
  const canvas = document.querySelector(".mv-dravon-canvas");
  // boxes come in window pixels (k = scale) or, in older engines, in the page's units (k = 1)
  const k = canvas.getBoundingClientRect().width / canvas.offsetWidth;
  const [width, height] = [(window.innerWidth * k) / scale, (window.innerHeight * k) / scale];
  const named = (text) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
  const slots = () => [...document.querySelector('[data-testid="skill-bar"]').children];
  const controls = ${controlsExpression};
  const out = {};
  const stage = document.querySelector('[data-testid="game-stage"]');
  if (stage.scrollTop !== 0 || stage.scrollLeft !== 0) out.stage = "scrolled to " + stage.scrollLeft + "," + stage.scrollTop;
  for (const [name, element] of Object.entries(controls)) {
    if (!element) {
      out[name] = "missing";
      continue;
    }
    const box = element.getBoundingClientRect();
    if (box.left < -0.5 || box.top < -0.5 || box.right > width + 0.5 || box.bottom > height + 0.5) {
      out[name] = "outside the window";
      continue;
    }
    const [w, h] = [box.width / 4, box.height / 4];
    const points = [
      [box.left + 2 * w, box.top + 2 * h],
      [box.left + w, box.top + h],
      [box.right - w, box.top + h],
      [box.left + w, box.bottom - h],
      [box.right - w, box.bottom - h],
    ];
    for (const [x, y] of points) {
      const hit = document.elementFromPoint((x * scale) / k, (y * scale) / k);
      if (hit && (element.contains(hit) || hit.contains(element))) continue;
      out[name] = "covered by " + (hit?.closest("[data-testid], [aria-label]")?.getAttribute("aria-label") ?? hit?.className);
      break;
    }
  }
  return JSON.stringify(out);
})()`;

/** The program's own keys: Ctrl+0 is 100 %, Ctrl+- and Ctrl+= one step down and up. */
async function useScale(scale: number): Promise<void> {
  const key = (k: string) =>
    page.evaluate(`window.dispatchEvent(new KeyboardEvent("keydown", { key: ${js(k)}, ctrlKey: true }))`);
  await key("0");
  const steps = UI_SCALES.findIndex((s) => s.value === scale) - UI_SCALES.findIndex((s) => s.value === 1);
  for (let i = 0; i < Math.abs(steps); i++) await key(steps > 0 ? "=" : "-");
  await page.until(
    `the scale ${scale}`,
    `getComputedStyle(document.documentElement).getPropertyValue("--ui-scale") === ${js(String(scale))}`,
    10_000,
  );
}

/** Each scale in turn, with the controls that fall short at it. */
async function faultsAtEachScale(controlsExpression: string): Promise<Record<string, unknown>> {
  const found: Record<string, unknown> = {};
  for (const { value: scale } of UI_SCALES) {
    await useScale(scale);
    // the layout settles in the next frames
    await page.evaluate(`new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))`);
    const problems = JSON.parse(await page.evaluate<string>(faults(controlsExpression))) as Record<
      string,
      string
    >;
    if (Object.keys(problems).length > 0) found[`${Math.round(scale * 100)} %`] = problems;
  }
  return found;
}

it("a new player's first cards and the plaza's controls fit the smallest window at every UI scale", async () => {
  await signInOnDesktop(page, ana);
  await page.until(
    "the game button",
    `!!document.querySelector('button[aria-label="Jogo"], button[title="Jogo"]') || !!${buttonNamed("Jogo")}`,
    90_000,
  );
  await page.evaluate(
    `(document.querySelector('button[aria-label="Jogo"], button[title="Jogo"]') ?? ${buttonNamed("Jogo")}).click()`,
  );
  await page.until(
    "the curtain down",
    `!!document.querySelector(".mv-dravon-curtain") && !document.querySelector(".mv-dravon-curtain.is-on")`,
    90_000,
  );
  // the style chooser and the season's arrival notice come first on a new machine
  for (const label of ["Continuar com Aurora", "Adorei"]) {
    await page.until(label, `!!${buttonNamed(label)}`, 30_000).catch(() => undefined);
    await page.evaluate(`${buttonNamed(label)}?.click()`);
    await new Promise((r) => setTimeout(r, 800));
  }
  const id = await waitFor("the main window", async () => (await visibleWindows(display, "Murvela"))[0]);
  await xdotool(display, "windowsize", id, "960", "620");
  await page.until("the smaller window", "window.innerWidth <= 970", 30_000);
  const found: Record<string, unknown> = {};
  const dialog = (label: string) => `!!document.querySelector('[role="dialog"][aria-label=${js(label)}]')`;
  // the first visit's cards, one at a time: the beta welcome, the cat, then the guide
  await page.until("the welcome", dialog("Beta fechado"), 30_000);
  found.welcome = await faultsAtEachScale(welcomeControls);
  await page.evaluate(`${buttonNamed("Bora jogar")}.click()`);
  await page.until("the cat's creation", dialog("Crie o seu gato"), 30_000);
  found["create the cat"] = await faultsAtEachScale(createCatControls);
  await page.evaluate(`${buttonNamed("Pronto, esse é o meu gato")}.click()`);
  await page.until("the guide", dialog("Conversa com Rumo"), 30_000);
  found.guide = await faultsAtEachScale(guideControls);
  await page.evaluate(
    `document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`,
  );
  await page.until("the guide gone", `!${dialog("Conversa com Rumo")}`, 30_000);
  found.plaza = await faultsAtEachScale(plazaControls);
  for (const [view, list] of Object.entries(found))
    if (Object.keys(list as object).length === 0) delete found[view];
  expect(found).toEqual({});
}, 300_000);
