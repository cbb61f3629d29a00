// The game's views at the smallest window the program allows and at a common laptop size, at every UI scale the
// program offers: each named control is inside the window and nothing else lies on its centre. Chromium draws the
// geometry; the desktop program lays the page out the same way.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { UI_SCALES } from "../../../web/shell/styles/ui-scale.ts";
import { curtainDown, gamePlayer, type Player } from "../lib/game-players.ts";
import { ana } from "../lib/people.ts";
import { kQuietStart, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;

beforeAll(async () => {
  stack = await startWebStack("game-layout");
});

afterAll(async () => {
  await stack?.stop();
});

const WINDOWS = [
  { width: 960, height: 620 },
  { width: 1200, height: 780 },
];

/** Where a control falls short: outside the window, or under something else at its centre. */
async function fault(control: Locator): Promise<string | null> {
  await control.waitFor();
  return control.evaluate((element) => {
    const box = element.getBoundingClientRect();
    const inside =
      box.left >= -0.5 &&
      box.top >= -0.5 &&
      box.right <= window.innerWidth + 0.5 &&
      box.bottom <= window.innerHeight + 0.5;
    if (!inside) return `outside the window at ${Math.round(box.left)},${Math.round(box.top)}`;
    // the centre and a point towards each corner
    const [w, h] = [box.width / 4, box.height / 4];
    const points = [
      [box.left + 2 * w, box.top + 2 * h],
      [box.left + w, box.top + h],
      [box.right - w, box.top + h],
      [box.left + w, box.bottom - h],
      [box.right - w, box.bottom - h],
    ];
    for (const [x, y] of points) {
      const hit = document.elementFromPoint(x!, y!);
      if (hit && (element.contains(hit) || hit.contains(element))) continue;
      const by = hit?.closest("[aria-label], [data-testid], [role]");
      return `covered by ${by?.getAttribute("aria-label") ?? by?.getAttribute("data-testid") ?? hit?.tagName}`;
    }
    return null;
  });
}

async function faults(controls: Record<string, Locator>): Promise<Record<string, string>> {
  const found: Record<string, string> = {};
  for (const [name, control] of Object.entries(controls)) {
    const problem = await fault(control);
    if (problem) found[name] = problem;
  }
  return found;
}

/** The program's own keys step the scale: Ctrl+0 is 100 %, Ctrl+- and Ctrl+= one step down and up. */
async function useScale(page: Page, scale: number): Promise<void> {
  await page.keyboard.press("Control+0");
  const steps = UI_SCALES.findIndex((s) => s.value === scale) - UI_SCALES.findIndex((s) => s.value === 1);
  for (let i = 0; i < Math.abs(steps); i++) await page.keyboard.press(steps > 0 ? "Control+=" : "Control+-");
  await expect
    .poll(() =>
      page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--ui-scale")),
    )
    .toBe(String(scale));
}

const button = (page: Page, name: string) => page.getByRole("button", { name, exact: true });

function sideButtons(page: Page): Record<string, Locator> {
  return {
    "Meu gato": button(page, "Meu gato"),
    Inventário: button(page, "Inventário"),
    Grupo: button(page, "Grupo"),
    Explorar: button(page, "Explorar"),
    Novidades: button(page, "Novidades"),
  };
}

function plazaControls(page: Page): Record<string, Locator> {
  const slots = page.getByTestId("skill-bar").locator("> *");
  return {
    ...sideButtons(page),
    "skill slot 1": slots.nth(0),
    "skill slot 4": slots.nth(3),
    Afastar: page.getByRole("button", { name: "Afastar" }),
    Aproximar: page.getByRole("button", { name: "Aproximar" }),
    "Falar na cabana": page.getByLabel("Falar na cabana"),
    "user panel": page.getByTestId("game-bar"),
  };
}

/** The window point of a tile's centre, `up` room pixels higher, in a room of `rows` rows, at any UI scale. */
async function tilePoint(page: Page, rows: number, x: number, y: number, up: number) {
  const scale = Number((await page.getByTestId("zoom").textContent())!.replace("×", ""));
  return page.evaluate(
    ({ rows, x, y, up, scale }) => {
      const canvas = document.querySelector<HTMLElement>(".mv-dravon-canvas")!;
      // window pixels per page pixel: the UI scale in engines that report window pixels, else 1
      const k = canvas.getBoundingClientRect().width / canvas.offsetWidth;
      const origin = document.querySelector(".mv-dravon-world")!.getBoundingClientRect();
      const cx = rows * 16 + 8 + (x - y) * 16;
      const cy = 68 + (x + y + 1) * 8 - up;
      return { x: origin.left + cx * scale * k, y: origin.top + cy * scale * k };
    },
    { rows, x, y, up, scale },
  );
}

/** Where the stage was scrolled inside its clipped frame, or null when it sits at its origin. */
async function stageScrolled(page: Page): Promise<Record<string, string>> {
  const at = await page.getByTestId("game-stage").evaluate((stage) => [stage.scrollLeft, stage.scrollTop]);
  return at[0] === 0 && at[1] === 0 ? {} : { stage: `scrolled to ${at[0]},${at[1]}` };
}

async function visit(page: Page, place: string): Promise<void> {
  await button(page, "Explorar").click();
  await page
    .getByRole("button", { name: new RegExp(place) })
    .first()
    .click();
  await curtainDown(page);
}

it("every game view fits 960×620 and 1200×780 at every UI scale, with its controls uncovered", async () => {
  await stack.service.call("POST", "/test/reset");
  await stack.service.call("POST", "/test/seed", { users: [ana], servers: [] });
  await stack.service.call("POST", "/test/game/home", { username: "ana", settled: true, kitTaken: true });
  const found: Record<string, Record<string, string>> = {};
  for (const size of WINDOWS) {
    const player: Player = await gamePlayer(stack, ana, { viewport: size });
    const page = player.page;
    await curtainDown(page);
    for (const { value: scale } of UI_SCALES) {
      const at = (view: string) => `${size.width}×${size.height} at ${Math.round(scale * 100)} %: ${view}`;
      await useScale(page, scale);
      found[at("plaza")] = await faults(plazaControls(page));

      // the daily panel opens beside the side buttons
      await page.getByTitle("Recompensa diária", { exact: false }).first().click();
      const daily = page.getByRole("dialog", { name: "Recompensa diária" });
      found[at("daily panel")] = await faults({
        ...sideButtons(page),
        "daily close": daily.getByRole("button", { name: "Fechar" }),
      });
      await page.keyboard.press("Escape");
      await daily.waitFor({ state: "detached" });

      // a piece's card near the side buttons: the plaza's left-hand plant, at the smallest zoom
      while (await page.getByRole("button", { name: "Afastar" }).isEnabled())
        await page.getByRole("button", { name: "Afastar" }).click();
      const plant = await tilePoint(page, 14, 0, 5, 8);
      await page.mouse.click(plant.x, plant.y);
      const card = page.getByTestId("piece-card");
      if (await card.isVisible()) {
        found[at("piece card")] = await faults(sideButtons(page));
        await page.keyboard.press("Escape");
        await card.waitFor({ state: "detached" });
      } else found[at("piece card")] = { plant: "no card opened" };
    }

    // the training arena with the boss up: the boss bar and the summoning panel side by side
    await useScale(page, 1);
    await visit(page, "Arena de Treino");
    const summon = page.getByRole("region", { name: "Chamar bichos" });
    await summon.getByRole("button", { name: /^Chefe/ }).click();
    await page.getByTestId("boss-bar").waitFor();
    for (const { value: scale } of UI_SCALES) {
      await useScale(page, scale);
      found[`${size.width}×${size.height} at ${Math.round(scale * 100)} %: arena with the boss`] =
        await faults({
          ...sideButtons(page),
          "Chamar bichos": summon.locator("header"),
          "boss bar": page.getByTestId("boss-bar"),
          "life bar": page.getByTestId("life-bar"),
          "skill slot 1": page.getByTestId("skill-bar").locator("> *").nth(0),
          "user panel": page.getByTestId("game-bar"),
        });
    }
    await summon.getByRole("button", { name: "Limpar a arena" }).click();

    // the own cabin, with its longer column, and a side panel open beside it
    await useScale(page, 1);
    await button(page, "Minha cabana").click();
    await curtainDown(page);
    await button(page, "Decorar").waitFor();
    for (const { value: scale } of UI_SCALES) {
      await useScale(page, scale);
      const at = (view: string) => `${size.width}×${size.height} at ${Math.round(scale * 100)} %: ${view}`;
      const column = {
        ...sideButtons(page),
        Praça: button(page, "Praça"),
        Decorar: button(page, "Decorar"),
        Loja: button(page, "Loja"),
      };
      found[at("own cabin")] = await faults({
        ...column,
        "skill slot 4": plazaControls(page)["skill slot 4"]!,
      });
      await button(page, "Grupo").click();
      const panel = page.getByRole("region", { name: "Grupo" });
      found[at("party panel")] = await faults({ ...column, "panel close": panel.getByTitle("Fechar") });
      await page.keyboard.press("Escape");
      await panel.waitFor({ state: "detached" });
    }
    await player.context.close();
  }
  const problems = Object.fromEntries(
    Object.entries(found).filter(([, list]) => Object.keys(list).length > 0),
  );
  expect(problems).toEqual({});
}, 600_000);

it("a new player's first cards come one at a time, fit every window and scale, and never come back", async () => {
  await stack.service.call("POST", "/test/reset");
  const people = WINDOWS.flatMap((_, w) =>
    UI_SCALES.map((_, s) => ({
      email: `nova${w}${s}@exemplo.com.br`,
      password: "senha-da-nova-1",
      username: `nova${w}${s}`,
      name: `Nova ${w}${s}`,
    })),
  );
  await stack.service.call("POST", "/test/seed", { users: people, servers: [] });
  const found: Record<string, Record<string, string>> = {};
  let next = 0;
  for (const size of WINDOWS) {
    for (const { value: scale } of UI_SCALES) {
      const who = people[next++]!;
      const at = (view: string) => `${size.width}×${size.height} at ${Math.round(scale * 100)} %: ${view}`;
      const player = await gamePlayer(stack, who, { viewport: size, welcome: true });
      const page = player.page;
      await useScale(page, scale);

      const welcome = page.getByRole("dialog", { name: "Beta fechado" });
      found[at("welcome")] = await faults({
        heading: welcome.getByText("Parabéns! Você foi selecionado pro beta do jogo"),
        "Bora jogar": button(page, "Bora jogar"),
      });
      await button(page, "Bora jogar").click();

      const create = page.getByRole("dialog", { name: "Crie o seu gato" });
      found[at("create the cat")] = {
        ...(await faults({
          title: create.getByRole("heading", { name: "Crie o seu gato" }),
          "first line": create.getByText("Você entra na praça como", { exact: false }),
        })),
        ...(await stageScrolled(page)),
      };
      await create.getByRole("button", { name: "Pronto, esse é o meu gato" }).click();

      const guide = page.getByRole("dialog", { name: "Conversa com Rumo" });
      await guide.waitFor();
      found[at("the guide")] = {
        ...(await faults({
          "guide's line": guide.getByTestId("stand-line"),
          "Meu gato": button(page, "Meu gato"),
        })),
        ...(await stageScrolled(page)),
      };
      if (await welcome.count()) found[at("the guide")]!.welcome = "shown again under the guide";

      if (next === 1) {
        // the whole program in the same browser, its rail's "Jogo": the cat and the welcome are not asked again
        await player.context.addInitScript({ content: kQuietStart });
        await page.goto(`${stack.site.url}/`);
        await button(page, "Jogo").click();
        await curtainDown(page);
        await page.getByRole("dialog", { name: "Conversa com Rumo" }).waitFor();
        found["the program after the game alone"] = {
          ...((await create.count()) ? { create: "the cat is asked again" } : {}),
          ...((await welcome.count()) ? { welcome: "the welcome came back" } : {}),
          ...(await stageScrolled(page)),
        };
      }
      await player.context.close();
    }
  }
  const problems = Object.fromEntries(
    Object.entries(found).filter(([, list]) => Object.keys(list).length > 0),
  );
  expect(problems).toEqual({});
}, 600_000);
