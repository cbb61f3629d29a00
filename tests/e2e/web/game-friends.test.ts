// The game as two friends play it in chromium, for what only a page shows: a cat that stays in its cabin during a
// look at the chat, where a party invitation still reaches its owner, a bubble as wide as its words, notices in
// front of the decorating tray, and the boss bar beside the pills at 960 px.
import type { Locator } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { curtainDown, gamePlayer, roomPoint } from "../lib/game-players.ts";
import { ana, bia } from "../lib/people.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;

beforeAll(async () => {
  stack = await startWebStack("game-friends");
  service = stack.service;
});

afterAll(async () => {
  await stack?.stop();
});

async function seed(homes: Record<string, Record<string, unknown>>) {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Turma", owner: "ana", members: ["bia"] }],
  });
  const ids: Record<string, string> = {};
  const tokens: Record<string, string> = {};
  for (const [who, person] of [
    ["ana", ana],
    ["bia", bia],
  ] as const) {
    await service.call("POST", "/test/game/home", {
      username: who,
      settled: true,
      kitTaken: true,
      ...homes[who],
    });
    const signIn = await service.call("POST", "/api/auth/sign-in/email", {
      email: person.email,
      password: person.password,
    });
    ids[who] = (signIn.json as { user: { id: string } }).user.id;
    tokens[who] = signIn.token!;
  }
  return { ids, tokens };
}

/** How many cats the service has in a cabin, as its owner's friend is told. */
async function headcount(token: string, ownerId: string): Promise<number> {
  const reply = await fetch(`http://127.0.0.1:${service.port}/game/rooms`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  const { rooms } = (await reply.json()) as { rooms: { userId: string; headcount: number }[] };
  return rooms.find((room) => room.userId === ownerId)?.headcount ?? -1;
}

const boxOf = async (locator: Locator) => (await locator.boundingBox())!;

const overlaps = (
  a: { x: number; y: number; width: number; height: number },
  b: { x: number; y: number; width: number; height: number },
) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

it("a look at the chat keeps the cat where it was: the friend who visits sees it, invites it, and the invitation reaches the chat", async () => {
  const { ids, tokens } = await seed({ ana: { visitsOpen: true } });
  const a = await gamePlayer(stack, ana, { app: true });
  await curtainDown(a.page);
  await a.page.getByRole("button", { name: "Minha cabana" }).first().click();
  await expect.poll(() => a.sent.some((f) => f.t === "dravon:enter" && f.d.ownerId === ids.ana)).toBe(true);
  await curtainDown(a.page);
  await a.page.getByText("só você").waitFor();

  expect(await headcount(tokens.bia, ids.ana)).toBe(1);
  const before = a.sent.length;
  await a.page.getByRole("button", { name: "Início" }).click();
  await a.page.getByTestId("game-stage").waitFor({ state: "hidden" });
  await a.page.getByText("Amigos").first().waitFor();

  const b = await gamePlayer(stack, bia, { search: `=${ids.ana}` });
  await curtainDown(b.page);
  // the cat stayed in the cabin while its owner reads the chat
  await b.page.locator(".mv-dravon-tag", { hasText: "Ana" }).waitFor();
  expect(await headcount(tokens.bia, ids.ana)).toBe(2);
  await b.page.getByRole("button", { name: "Grupo" }).click();
  await b.page
    .getByRole("region", { name: "Convidar quem está aqui" })
    .getByRole("button", { name: "Convidar" })
    .click();
  const invitation = a.page.getByText("convidou você pro grupo");
  await invitation.waitFor();
  await a.page.getByRole("button", { name: "Entrar no grupo" }).click();
  await b.page.getByRole("button", { name: "Grupo 2" }).waitFor();

  await a.page.getByRole("button", { name: "Jogo" }).click();
  await a.page.getByText("2 gatos").waitFor();
  // back in the game without leaving or entering again: the cat is where it was
  expect(a.sent.slice(before).filter((f) => f.t === "dravon:leave" || f.t === "dravon:enter")).toEqual([]);

  await a.page.getByLabel("Falar na cabana").fill("oi Bia, tudo bem?");
  await a.page.getByRole("button", { name: "Falar", exact: true }).click();
  const bubble = b.page.locator(".mv-dravon-bubble", { hasText: "tudo bem?" });
  await bubble.waitFor();
  // one line: as tall as the portrait and its padding, not a word per line
  const box = await boxOf(bubble);
  expect(box.height).toBeLessThan(34);
  expect(box.width).toBeLessThanOrEqual(240);
  expect(box.width).toBeGreaterThan(100);
  await a.context.close();
  await b.context.close();
}, 300_000);

it("a piece that does not fit says so in front of the decorating tray, and the toolbar keeps its buttons on one line", async () => {
  const { ids } = await seed({ ana: { inventory: { sofa: 1 } } });
  const a = await gamePlayer(stack, ana, { search: `=${ids.ana}` });
  await curtainDown(a.page);
  await a.page.getByRole("button", { name: "Decorar" }).click();
  const tray = a.page.getByTestId("decorate-tray");
  await tray.getByRole("button", { name: /Sofá/ }).click();
  const tile = await roomPoint(a.page, 10, 4, 3);
  await a.page.mouse.click(tile.x, tile.y);
  await expect.poll(() => tray.getByRole("button", { name: /Sofá/ }).isDisabled()).toBe(true);
  const sofa = await roomPoint(a.page, 10, 4, 3, 6);
  await a.page.mouse.click(sofa.x, sofa.y);
  const toolbar = a.page.getByTestId("piece-toolbar");
  const buttons = toolbar.getByRole("button");
  await buttons.first().waitFor();
  // laid out on one line, read from the layout so that the toolbar's pop-in does not count
  const laid = await buttons.evaluateAll((els) =>
    els.map((el) => ({ top: (el as HTMLElement).offsetTop, height: (el as HTMLElement).offsetHeight })),
  );
  expect(laid.length).toBeGreaterThanOrEqual(3);
  expect(new Set(laid.map((b) => b.top)).size).toBe(1);
  for (const button of laid) expect(button.height).toBeLessThan(34);

  // moving the sofa onto the door row is refused, and the notice is what is seen there
  await a.page.getByRole("button", { name: "Guardar no depósito" }).click();
  await tray.getByRole("button", { name: /Sofá/ }).click();
  const door = await roomPoint(a.page, 10, 1, 6);
  await a.page.mouse.click(door.x, door.y);
  const notice = a.page.getByRole("status").filter({ hasText: "Não dá pra colocar aí." });
  await notice.waitFor();
  const at = await boxOf(notice);
  const seen = await a.page.evaluate(
    ({ x, y }) => document.elementFromPoint(x, y)?.closest('[role="status"]') !== null,
    { x: at.x + at.width / 2, y: at.y + at.height / 2 },
  );
  expect(seen).toBe(true);
  await a.context.close();
}, 300_000);

it("at 960 px the boss bar leaves the coins and the daily pills uncovered", async () => {
  await seed({});
  const a = await gamePlayer(stack, ana, { viewport: { width: 960, height: 720 }, search: "=place:arena" });
  await curtainDown(a.page);
  await a.page.getByRole("button", { name: /Chefe/ }).click();
  const bar = a.page.getByTestId("boss-bar");
  await bar.waitFor();
  const coins = a.page.locator('[title^="Suas moedas"]');
  const daily = a.page.locator('[title^="Recompensa diária"]');
  for (const pill of [coins, daily]) expect(overlaps(await boxOf(pill), await boxOf(bar))).toBe(false);
  await a.context.close();
}, 300_000);
