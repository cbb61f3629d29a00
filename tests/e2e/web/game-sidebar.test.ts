// The game's side panel in chromium against the local service: a new player's coins, the daily prize, the loot box,
// the own cabin once settled, a friend's cabin with its headcount, and a focus that refreshes only the visit list.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { WebSocket } from "ws";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { ana, bia } from "../lib/people.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;
let browser: Browser;

beforeAll(async () => {
  stack = await startWebStack("game-page");
  ({ service, site, browser } = stack);
});

afterAll(() => stack?.stop());

/** Bia in her own cabin, over a gateway socket of her own. */
async function biaAtHome(): Promise<WebSocket> {
  const signIn = await service.call("POST", "/api/auth/sign-in/email", {
    email: bia.email,
    password: bia.password,
  });
  const userId = (signIn.json as { user: { id: string } }).user.id;
  const ws = new WebSocket(service.gatewayUrl);
  await new Promise((done) => ws.once("open", done));
  const state = new Promise<void>((done) =>
    ws.on("message", (data) => {
      if (String(data).includes('"dravon:state"')) done();
    }),
  );
  ws.send(JSON.stringify({ t: "hello", d: { token: signIn.token } }));
  ws.send(JSON.stringify({ t: "dravon:enter", d: { ownerId: userId } }));
  await state;
  return ws;
}

/** The rail's game button once the session has settled on its first screen, in the narrow navigation. */
async function openGame(page: Page, firstStart: boolean): Promise<void> {
  await page.getByText("geral", { exact: true }).first().waitFor();
  // A first start asks for a style and greets the season; both cover the navigation.
  if (firstStart) {
    await page.getByRole("button", { name: /^Continuar com/ }).click();
    // Only while a season is on.
    await page
      .getByRole("button", { name: "Adorei" })
      .click({ timeout: 5_000 })
      .catch(() => undefined);
  }
  await page.getByRole("button", { name: "Jogo", exact: true }).click();
}

it("shows a new player's game in the narrow navigation and acts through the service", async () => {
  await service.call("POST", "/test/reset");
  expect(
    (
      await service.call("POST", "/test/seed", {
        users: [ana, bia],
        servers: [{ name: "Turma", owner: "bia", members: ["ana"] }],
      })
    ).status,
  ).toBe(200);
  await service.call("POST", "/test/game/home", {
    username: "bia",
    settled: true,
    kitTaken: true,
  });
  const bias = await biaAtHome();

  const context = await browser.newContext({
    viewport: { width: 600, height: 800 },
  });
  const page: Page = await context.newPage();
  const gameCalls: string[] = [];
  page.on("request", (request) => {
    const path = new URL(request.url()).pathname;
    if (path.startsWith("/game/"))
      gameCalls.push(`${request.method()} ${path}`);
  });
  // Home answers are held back until released, so the panel's first line can be seen before them (the panel
  // may ask more than once as it opens).
  let releaseHome!: () => void;
  const homeHeld = new Promise<void>((done) => (releaseHome = done));
  await page.route("**/game/home", async (route) => {
    await homeHeld;
    await route.continue();
  });

  await page.goto(site.url);
  await page.getByPlaceholder("E-mail").fill(ana.email);
  await page.getByPlaceholder("Senha").fill(ana.password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
  await openGame(page, true);

  const panel = page.locator(".m2-side");
  await panel.getByRole("heading", { name: "Jogo" }).waitFor();
  await panel.getByText("…", { exact: true }).waitFor();
  releaseHome();
  await panel.getByText("200 moedas").waitFor();

  const daily = panel.getByRole("button", { name: "Pegar 50 moedas de hoje" });
  await daily.waitFor();
  await daily.click();
  await panel.getByText("250 moedas").waitFor();
  await panel.getByRole("button", { name: "Abrir a caixa das 21h" }).click();
  await panel.getByText(/^\+\d+ moedas/).waitFor();
  expect(
    await panel.getByRole("button", { name: "Abrir a caixa das 21h" }).count(),
  ).toBe(0);

  // Bia's cabin, with her inside: her avatar, her name and the headcount.
  const biaRow = panel.getByRole("button", { name: /Bia/ });
  await biaRow.waitFor();
  expect(await biaRow.textContent()).toContain("1");

  expect(
    await panel.getByRole("button", { name: "Minha cabana" }).count(),
  ).toBe(0);
  await service.call("POST", "/test/game/home", {
    username: "ana",
    settled: true,
    kitTaken: true,
  });
  // A window focus refreshes the visit list and nothing else.
  gameCalls.length = 0;
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect.poll(() => gameCalls).toEqual(["GET /game/rooms"]);
  // The own cabin row follows the home, which the next load brings.
  await page.reload();
  await openGame(page, false);
  await page
    .locator(".m2-side")
    .getByRole("button", { name: "Minha cabana" })
    .waitFor();

  bias.close();
  await context.close();
});
