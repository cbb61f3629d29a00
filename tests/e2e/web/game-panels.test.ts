// The game's panels played by users in chromium against the local service: a new player's first visit from the cat
// to the cabin and the gift, the welcome card once and the daily prize; a party formed, led and called elsewhere.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { curtainDown, gamePlayer, roomPoint, tilePoint } from "../lib/game-players.ts";
import { ana, bia } from "../lib/people.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;

beforeAll(async () => {
  stack = await startWebStack("game-panels");
  service = stack.service;
});

afterAll(async () => {
  await stack?.stop();
});

/** Clicks the keeper's text until the wanted button of the dialogue's ending shows. */
async function readUntil(dialog: Locator, button: string): Promise<Locator> {
  const target = dialog.getByRole("button", { name: button, exact: true });
  await expect
    .poll(
      async () => {
        if (await target.isVisible()) return true;
        await dialog.getByTestId("stand-line").click();
        return target.isVisible();
      },
      { timeout: 60_000, interval: 200 },
    )
    .toBe(true);
  return target;
}

/** Clicks a plaza keeper standing on tile (x, y) and waits for its dialogue. */
async function talkTo(
  page: Page,
  x: number,
  y: number,
  name: string,
): Promise<Locator> {
  const dialog = page.getByRole("dialog", { name: `Conversa com ${name}` });
  await expect
    .poll(
      async () => {
        if (await dialog.isVisible()) return true;
        const at = await tilePoint(page, x, y, 10);
        await page.mouse.click(at.x, at.y);
        await dialog.waitFor({ timeout: 8_000 }).catch(() => undefined);
        return dialog.isVisible();
      },
      { timeout: 90_000, interval: 500 },
    )
    .toBe(true);
  return dialog;
}

it("a new player makes a cat, settles with the builder, takes the gift, sees the welcome once and collects the daily prize", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", { users: [bia], servers: [] });
  const b = await gamePlayer(stack, bia, { welcome: true });
  const page = b.page;
  // one card at a time: the welcome, then the cat, then the guide talks by itself
  await page
    .getByRole("dialog", { name: "Beta fechado" })
    .getByRole("button", { name: "Bora jogar" })
    .click();
  await page
    .getByRole("dialog", { name: "Crie o seu gato" })
    .getByRole("button", { name: "Pronto, esse é o meu gato" })
    .click();
  const guide = page.getByRole("dialog", { name: "Conversa com Rumo" });
  await guide.waitFor();
  expect(
    await page.getByRole("dialog", { name: "Beta fechado" }).count(),
  ).toBe(0);
  await guide.getByText("Espaço").waitFor();
  await (await readUntil(guide, "Entendi")).click();

  // the builder: three lines, then the themes and "Confirmar"
  const builder = await talkTo(page, 5, 1, "Tijolo");
  await (await readUntil(builder, "Confirmar")).click();
  await builder.getByText("Fechado, a cabana é sua!").waitFor();
  await (await readUntil(builder, "Entendi")).click();

  // the seller's gift: "Pegar" keeps the chosen piece
  const seller = await talkTo(page, 9, 1, "Moeda");
  await (await readUntil(seller, "Pegar")).click();
  await seller.getByText("Boa escolha! Tapete", { exact: false }).waitFor();
  await (await readUntil(seller, "Entendi")).click();
  const signIn = await service.call("POST", "/api/auth/sign-in/email", {
    email: bia.email,
    password: bia.password,
  });
  const token = signIn.token;
  const homeOf = async () =>
    (await (
      await fetch(`${service.base}/game/home`, {
        headers: { authorization: `Bearer ${token}` },
      })
    ).json()) as {
      settled: boolean;
      kitTaken: boolean;
      inventory: Record<string, number>;
    };
  expect(await homeOf()).toMatchObject({
    settled: true,
    kitTaken: true,
    inventory: { rug: 1 },
  });

  // the daily prize: ten cells, today's the first, and it collects
  await page.getByRole("button", { name: /Recompensa de hoje/ }).click();
  const daily = page.getByRole("dialog", { name: "Recompensa diária" });
  await daily.getByText("dia 1 de 10").waitFor();
  expect(await daily.getByTestId("daily-cell").count()).toBe(10);
  expect(await daily.locator("[data-today]").count()).toBe(1);
  await daily.getByRole("button", { name: "Pegar 50 moedas" }).click();
  await daily.getByText("Recompensa de hoje já foi. Volte amanhã.").waitFor();
  expect(await daily.locator("[data-done]").count()).toBe(1);

  // the welcome card never again for this user
  await page.reload();
  await page.getByTestId("game-stage").waitFor();
  await curtainDown(page);
  await page.getByRole("button", { name: "Meu gato" }).waitFor();
  expect(await page.getByRole("dialog", { name: "Beta fechado" }).count()).toBe(
    0,
  );
  await b.context.close();
}, 400_000);

it("a party forms, follows where each one is, passes the leadership and is called to a cabin", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", { users: [ana, bia], servers: [] });
  for (const username of ["ana", "bia"])
    await service.call("POST", "/test/game/home", {
      username,
      settled: true,
      kitTaken: true,
    });
  const a = await gamePlayer(stack, ana);
  const b = await gamePlayer(stack, bia);
  await Promise.all([curtainDown(a.page), curtainDown(b.page)]);
  await a.page.locator(".mv-dravon-tag", { hasText: "Bia" }).waitFor();

  await a.page.getByRole("button", { name: "Grupo", exact: true }).click();
  const panel = a.page.getByRole("region", { name: "Grupo" });
  await panel.getByText("Cabem até 5 gatos", { exact: false }).waitFor();
  await panel.getByRole("button", { name: "Convidar" }).click();
  await panel.getByText("Bia ainda não respondeu").waitFor();

  const invite = b.page.getByText("convidou você pro grupo", { exact: false });
  await invite.waitFor();
  expect(
    await b.page.locator("b", { hasText: "Ana" }).first().textContent(),
  ).toBe("Ana");
  await b.page.getByRole("button", { name: "Entrar no grupo" }).click();

  for (const p of [a.page, b.page]) {
    const card = p.getByTestId("party-card");
    await card.getByText("2/5").waitFor();
    await card.getByText("aqui").first().waitFor();
  }

  await panel
    .getByRole("button", { name: "Passar a liderança pra Bia" })
    .click();
  await panel.getByText("Sair do grupo").waitFor();
  await expect
    .poll(() =>
      panel.getByRole("button", { name: "Passar a liderança pra Bia" }).count(),
    )
    .toBe(0);

  // Bia goes home; Ana's card says where, and Bia calls the party there
  await b.page.getByRole("button", { name: "Minha cabana" }).click();
  await curtainDown(b.page);
  await a.page
    .getByTestId("party-card")
    .getByText("na própria cabana")
    .waitFor();
  await b.page
    .getByRole("button", { name: "Grupo", exact: false })
    .first()
    .click();
  await b.page.getByRole("button", { name: "Chamar o grupo pra cá" }).click();
  await b.page.getByText("Você chamou o grupo pra cá.").waitFor();

  await a.page
    .getByText("está chamando o grupo pra", { exact: false })
    .waitFor();
  expect(
    await a.page
      .getByText("Bia está chamando o grupo pra cabana de Bia.")
      .count(),
  ).toBe(1);
  await a.page.getByRole("button", { name: "Ir pra lá" }).click();
  await a.page.getByText("Cabana de Bia").first().waitFor();
  await curtainDown(a.page);
  await expect
    .poll(() =>
      a.sent.some(
        (f) =>
          f.t === "dravon:enter" &&
          typeof f.d.ownerId === "string" &&
          f.d.ownerId !== "place:lobby",
      ),
    )
    .toBe(true);
  await a.context.close();
  await b.context.close();
}, 400_000);

it("a stove cooks, pots are watered once a day, fertilised and harvested, the shop sells, and the explorer picks a cabin", async () => {
  await service.call("POST", "/test/reset");
  await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Turma", owner: "bia", members: ["ana"] }],
  });
  const min = 60_000;
  const now = Date.now();
  await service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
    coins: 2000,
    inventory: { stove: 1, pot: 2 },
    items: [
      { id: "s1", kind: "stove", x: 3, y: 3, rot: 0, job: { craft: "toast", start: now - 10 * min } },
      { id: "p1", kind: "pot", x: 6, y: 3, rot: 0, job: { craft: "daisy", start: now - 10 * min } },
      { id: "p2", kind: "pot", x: 3, y: 7, rot: 0, job: { craft: "daisy", start: now - 300 * min } },
    ],
  });
  await service.call("POST", "/test/game/home", { username: "bia", settled: true, kitTaken: true, visitsOpen: true });
  const signIn = await service.call("POST", "/api/auth/sign-in/email", { email: ana.email, password: ana.password });
  const anaId = (signIn.json as { user: { id: string } }).user.id;
  const a = await gamePlayer(stack, ana, { search: `=${anaId}` });
  const page = a.page;
  await curtainDown(page);
  await page.getByRole("button", { name: "Decorar" }).waitFor();
  // on the game tab the user panel is docked in the game's own bar
  await page.locator(".mv-game-bar").getByRole("button", { name: "Configurações" }).waitFor();

  const open = async (x: number, y: number, name: string) => {
    const menu = page.getByRole("menu", { name });
    await expect
      .poll(async () => {
        if (!(await menu.isVisible())) {
          const at = await roomPoint(page, 10, x, y);
          await page.mouse.click(at.x, at.y);
        }
        return menu.isVisible();
      })
      .toBe(true);
    return menu;
  };
  const closed = (menu: Locator) => expect.poll(() => menu.count()).toBe(0);

  // the stove's dish is ready: taking it floats its coins over the stove
  let menu = await open(3, 3, "Fogão");
  await menu.getByText("ficou pronto!").waitFor();
  await menu.getByRole("menuitem", { name: /Pegar o prato/ }).click();
  await page.locator(".mv-dravon-float", { hasText: "+8" }).waitFor();
  await closed(menu);

  // a growing pot: watered once today, then fertiliser bought (the menu stays) and used
  menu = await open(6, 3, "Vaso de plantar");
  await menu.getByRole("menuitem", { name: /Regar/ }).click();
  await closed(menu);
  menu = await open(6, 3, "Vaso de plantar");
  const water = menu.getByRole("menuitem", { name: /Regar/ });
  await menu.getByText("já foi regada hoje").waitFor();
  expect(await water.isDisabled()).toBe(true);
  await menu.getByRole("menuitem", { name: /Comprar adubo/ }).click();
  await menu.getByText("você tem 1").waitFor();
  await menu.getByRole("menuitem", { name: /Adubar/ }).click();
  await closed(menu);

  // a ready pot is harvested
  menu = await open(3, 7, "Vaso de plantar");
  await menu.getByText("pronta pra colher!").waitFor();
  await menu.getByRole("menuitem", { name: /Colher/ }).click();
  await page.locator(".mv-dravon-float", { hasText: "+28" }).waitFor();

  // the shop: a sofa bought reads "você tem 1", and a layout is bought and used
  await page.getByRole("button", { name: "Loja", exact: true }).click();
  const shop = page.getByRole("region", { name: "Loja" });
  await shop.getByLabel("Procurar na loja").fill("sofá");
  await shop.getByText("Resultados da busca:").waitFor();
  const sofa = shop.getByRole("article", { name: "Sofá" });
  await sofa.getByRole("button", { name: /moedas/ }).click();
  await sofa.getByText("você tem 1").waitFor();
  await shop.getByLabel("Procurar na loja").fill("");
  await shop.getByRole("button", { name: "Layouts", exact: true }).click();
  await shop.getByRole("button", { name: "400 moedas" }).click();
  await shop.getByRole("button", { name: "Usar", exact: true }).click();
  await expect.poll(() => shop.getByText("Em uso").count()).toBe(1);
  await shop.getByRole("button", { name: "Fechar" }).click();

  // the explorer opens on the places while no cabin has people, and picks Bia's open cabin
  await page.getByRole("button", { name: "Explorar", exact: true }).click();
  const explore = page.getByRole("region", { name: "Explorar" });
  await explore.getByRole("button", { name: "Lugares", pressed: true }).waitFor();
  await explore.getByRole("button", { name: "Escolhe pra mim" }).click();
  await page.getByText("Cabana de Bia").first().waitFor();
  await curtainDown(page);
  expect(a.sent.some((f) => f.t === "dravon:enter" && f.d.ownerId !== anaId && f.d.ownerId !== "place:lobby")).toBe(true);
  await a.context.close();
}, 400_000);
