// The fight played by a user in chromium against the local service: into the training arena through the explorer,
// monsters called and beaten with the outfit's powers, then the dungeon's first stage cleared and its gate taken.
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { curtainDown, gamePlayer, ownTile, roomPoint, type Player } from "../lib/game-players.ts";
import { artifactsDir } from "../lib/paths.ts";
import { ana } from "../lib/people.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;

// the front end is built here, which takes minutes on a loaded machine
beforeAll(async () => {
  stack = await startWebStack("game-arena");
}, 300_000);

afterAll(async () => {
  await stack?.stop();
});

const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `game-arena-${name}.png`) });

async function visitPlace(page: Page, name: string): Promise<void> {
  await page.getByRole("button", { name: "Explorar", exact: true }).click();
  const explore = page.getByRole("region", { name: "Explorar" });
  await explore.getByRole("button", { name: "Lugares" }).click();
  await explore.getByRole("button", { name: new RegExp(name) }).click();
  await page.getByText(name).first().waitFor();
  await curtainDown(page);
}

const hurts = (p: Player) => p.received.filter((f) => f.t === "arena:hurt");
const lastArena = (p: Player) =>
  p.received.filter((f) => f.t === "arena:state").at(-1)?.d as
    { stage: number; cleared: boolean; monsters: unknown[] } | undefined;

interface Monster {
  id: string;
  x: number;
  y: number;
}

/** The monsters of the last arena state that no hit since has killed. */
function standing(p: Player): Monster[] {
  const states = p.received.filter((f) => f.t === "arena:state");
  const last = states.at(-1);
  if (!last) return [];
  const since = p.received.slice(p.received.indexOf(last));
  const dead = new Set(
    since
      .filter((f) => f.t === "arena:hurt")
      .flatMap((f) =>
        (f.d.hits as { id: string; life: number }[]).filter((h) => h.life === 0).map((h) => h.id),
      ),
  );
  return (last.d.monsters as Monster[]).filter((m) => !dead.has(m.id));
}

/** Walks up to a standing monster (in a room of `rows` rows) and casts the outfit's two powers, until the condition holds. */
async function fightUntil(
  p: Player,
  rows: number,
  condition: () => boolean | Promise<boolean>,
): Promise<void> {
  await expect
    .poll(
      async () => {
        if (await condition()) return true;
        // a cast stops a walk: walk up to a monster first (a tap walks, a mouse click only sits), as the minions keep
        // near their owner
        const target = standing(p)[0];
        const here = await ownTile(p.page, rows);
        if (target && (!here || Math.hypot(here.x - target.x, here.y - target.y) > 2.5)) {
          const at = await roomPoint(p.page, rows, target.x, target.y);
          await p.page.touchscreen.tap(at.x, at.y);
          return false;
        }
        await p.page.keyboard.press("1");
        await p.page.keyboard.press("2");
        return condition();
      },
      { timeout: 240_000, interval: 1_500 },
    )
    .toBe(true);
}

it("a staff player in the team's shadow king outfit clears the training arena, then the dungeon's first stage and its gate", async () => {
  await stack.service.call("POST", "/test/reset");
  await stack.service.call("POST", "/test/seed", { users: [ana], servers: [] });
  await stack.service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
    // staff own the team's outfits without any in their record
    builder: true,
  });
  const a = await gamePlayer(stack, ana, { hasTouch: true });
  const page = a.page;
  await curtainDown(page);

  // the outfit with powers, put on in "Meu gato", where nothing is locked for staff
  await page.getByRole("button", { name: "Meu gato" }).click();
  await page.getByRole("tab", { name: "Trajes" }).click();
  expect(await page.getByText("exclusivos da equipe", { exact: false }).count()).toBe(0);
  await page.getByRole("button", { name: "Rei das Sombras", exact: true }).click();
  await page.getByRole("button", { name: "Rei das Sombras", pressed: true }).waitFor();
  await page.getByRole("button", { name: "Meu gato" }).click();

  await visitPlace(page, "Arena de Treino");
  const controls = page.getByRole("region", { name: "Chamar bichos" });
  await controls.getByText("Use as skills do seu traje neles", { exact: false }).waitFor();
  for (const name of ["Zumbi", "Slime", "Esqueleto"])
    await controls.getByRole("button", { name: new RegExp(`^${name}`) }).click();
  await controls.getByText("3/24").waitFor();
  await expect.poll(() => lastArena(a)?.monsters.length).toBe(3);
  await shot(page, "monsters");

  // the powers land: the service answers each hit, and the monsters fall
  await fightUntil(a, 14, () => hurts(a).length > 0);
  await shot(page, "hits");
  await fightUntil(a, 14, () => controls.getByText("0/24").isVisible());
  const hits = hurts(a).flatMap((f) => f.d.hits as { damage: number }[]);
  expect(hits.every((hit) => hit.damage > 0)).toBe(true);

  // the dungeon: stage 1's pill counts the monsters; cleared, the gate opens and leads to stage 2
  await visitPlace(page, "Masmorra");
  const pill = page.getByTitle("Limpe a sala pra abrir o portão do fundo e seguir pra próxima fase");
  await pill.getByText("Fase 1").waitFor();
  await pill.getByText("3 bichos").waitFor();
  await shot(page, "dungeon");
  await fightUntil(a, 18, () => lastArena(a)?.cleared === true);
  await page.getByText("Fase limpa! O portão do fundo abriu.").waitFor();
  await pill.getByText("portão aberto").waitFor();
  await shot(page, "gate-open");
  await expect
    .poll(
      async () => {
        if (a.sent.some((f) => f.t === "arena:advance")) return true;
        const at = await roomPoint(page, 18, 9, 0);
        await page.touchscreen.tap(at.x, at.y);
        return false;
      },
      { timeout: 90_000, interval: 2_000 },
    )
    .toBe(true);
  await pill.getByText("Fase 2").waitFor();
  // stage 2 brings five; the outfit's minions may already be at them, so the pill is held to what still stands
  await expect
    .poll(
      () =>
        (a.received.find((f) => f.t === "arena:state" && f.d.stage === 2)?.d.monsters as unknown[])?.length,
    )
    .toBe(5);
  await expect
    .poll(async () => {
      const count = standing(a).length;
      return (await pill.textContent())?.includes(`${count} ${count === 1 ? "bicho" : "bichos"}`);
    })
    .toBe(true);
  await shot(page, "stage-2");
  expect(stack.outside).toEqual([]);
  await a.context.close();
}, 500_000);
