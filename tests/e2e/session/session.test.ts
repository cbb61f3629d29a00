// Sign-up, sign-in, live counts, guests, saved accounts and sign-out in chromium against the local service.
import { join } from "node:path";
import type { Browser, BrowserContext, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { repoRoot } from "../lib/paths.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;
let browser: Browser;

beforeAll(async () => {
  // The session's own test page, built against this run's service.
  stack = await startWebStack("session-page", join(repoRoot, "web/app/session-e2e"));
  ({ service, site, browser } = stack);
});

afterAll(() => stack?.stop());

const ana = { email: "ana.souza@exemplo.com.br", password: "senha-da-ana-1" };
const bia = {
  email: "bia@exemplo.com.br",
  password: "senha-da-bia-1",
  username: "bia",
  name: "Bia",
};

async function open(context: BrowserContext, path = "/"): Promise<Page> {
  const page = await context.newPage();
  await page.goto(site.url + path);
  return page;
}

async function signIn(page: Page, who: { email: string; password: string }) {
  await page.getByPlaceholder("E-mail").fill(who.email);
  await page.getByPlaceholder("Senha").fill(who.password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
}

const counts = (page: Page, server: string) =>
  Promise.all([
    page.getByTestId(`unread-${server}`).textContent(),
    page.getByTestId(`mentions-${server}`).textContent(),
  ]);

it("a new user signs up, confirms, signs in, stays signed in, and sees another user's message live", async () => {
  const anaContext = await browser.newContext();
  const page = await open(anaContext);

  await page.getByRole("button", { name: "Criar conta" }).click();
  await page.getByPlaceholder("E-mail").fill(ana.email);
  await expect
    .poll(() => page.getByPlaceholder("nome de usuário").inputValue())
    .toBe("ana.souza");
  await page.getByText("@ana.souza está livre.").waitFor();
  await page.getByPlaceholder("Senha").fill(ana.password);
  await page.getByRole("button", { name: "Criar conta" }).click();
  await page.getByRole("heading", { name: "Confirme seu e-mail" }).waitFor();

  // Before the link is opened, the service refuses the sign-in and the screen stays on the confirmation.
  await page.getByRole("button", { name: "Já confirmei, entrar" }).click();
  await signIn(page, ana);
  await page.getByRole("heading", { name: "Confirme seu e-mail" }).waitFor();

  const outbox = await service.call(
    "GET",
    `/test/outbox?to=${encodeURIComponent(ana.email)}`,
  );
  const mail = (
    outbox.json as { mails: { purpose: string; link: string }[] }
  ).mails.find((m) => m.purpose === "verify");
  expect(mail?.link).toMatch(/^http:\/\/127\.0\.0\.1:/);
  const confirmed = await anaContext.newPage();
  expect((await confirmed.goto(mail!.link))?.ok()).toBe(true);
  await confirmed.close();

  await page.getByRole("button", { name: "Já confirmei, entrar" }).click();
  await signIn(page, ana);
  await page.getByTestId("user").waitFor();

  const seeded = await service.call("POST", "/test/seed", {
    users: [bia],
    servers: [
      {
        name: "Turma",
        owner: "bia",
        members: ["ana.souza"],
        textChannels: ["geral", "off"],
      },
    ],
  });
  expect(seeded.status).toBe(200);

  await page.reload();
  await page.getByTestId("user").waitFor();
  expect(await page.getByTestId("user").textContent()).toBe("ana.souza");
  await expect
    .poll(() => page.getByTestId("gateway").textContent())
    .toBe("connected");
  expect(
    await page.evaluate(() => localStorage.getItem("dravo.token")),
  ).toBeTruthy();

  const biaContext = await browser.newContext();
  const biaPage = await open(biaContext);
  await signIn(biaPage, bia);
  await expect
    .poll(() => biaPage.getByTestId("gateway").textContent())
    .toBe("connected");
  await biaPage.locator('[data-channel="off"]').click();
  await biaPage.getByPlaceholder("Mensagem").fill("@ana.souza chega no #off");
  await biaPage.getByPlaceholder("Mensagem").press("Enter");
  await biaPage.getByText("Bia: <@").waitFor();

  await expect.poll(() => counts(page, "Turma")).toEqual(["1", "1"]);
  await page.locator('[data-channel="off"]').click();
  await expect.poll(() => counts(page, "Turma")).toEqual(["0", "0"]);
  await page.getByText("Bia: <@").waitFor();

  await biaContext.close();
  await anaContext.close();
});

it("a wrong password reads E-mail ou senha incorretos., and the reset link can be asked for", async () => {
  const context = await browser.newContext();
  const page = await open(context);
  await signIn(page, { email: bia.email, password: "nao-e-essa" });
  expect(await page.getByRole("alert").textContent()).toBe(
    "E-mail ou senha incorretos.",
  );

  await page.getByRole("button", { name: "Esqueci minha senha" }).click();
  expect(await page.getByPlaceholder("E-mail").inputValue()).toBe(bia.email);
  await page.getByRole("button", { name: "Enviar link" }).click();
  await page
    .getByText("Se esse e-mail tiver conta aqui, o link acabou de sair.", {
      exact: false,
    })
    .waitFor();
  expect(
    await page.getByRole("button", { name: "Link enviado" }).isDisabled(),
  ).toBe(true);
  const outbox = await service.call(
    "GET",
    `/test/outbox?to=${encodeURIComponent(bia.email)}`,
  );
  expect(
    (outbox.json as { mails: { purpose: string }[] }).mails.map(
      (m) => m.purpose,
    ),
  ).toContain("reset");
  await context.close();
});

it("an invite link lets a guest in with only a name", async () => {
  const seeded = await service.call("POST", "/test/seed", {
    servers: [{ name: "Reunião", owner: "bia", inviteCode: "reuniao-1" }],
  });
  expect(seeded.status).toBe(200);
  const context = await browser.newContext();
  const page = await open(context, "/i/reuniao-1");
  expect(new URL(page.url()).pathname).toBe("/");
  await page.getByPlaceholder("Seu nome").fill("Visita");
  await page.getByRole("button", { name: "Entrar na reunião" }).click();
  await page.getByTestId("user").waitFor();
  expect(await page.getByTestId("user").textContent()).toBe("Visita");
  await page.locator('[data-server="Reunião"]').waitFor();
  await context.close();
});

it("Continuar como… switches accounts, and after Sair no token of that account is left", async () => {
  const context = await browser.newContext();
  const page = await open(context);
  await signIn(page, ana);
  await page.getByTestId("user").waitFor();

  await page.getByRole("button", { name: "Adicionar conta" }).click();
  await page.getByText("Continuar como…").waitFor();
  await signIn(page, bia);
  await expect.poll(() => page.getByTestId("user").textContent()).toBe("Bia");

  await page.getByRole("button", { name: "Sair" }).click();
  await page.getByText("Continuar como…").waitFor();
  const choices = page.getByRole("button", { name: /ana\.souza/ });
  expect(await choices.count()).toBe(1);
  expect(await page.getByRole("button", { name: /Bia/ }).count()).toBe(0);

  await choices.click();
  await expect
    .poll(() => page.getByTestId("user").textContent({ timeout: 10_000 }))
    .toBe("ana.souza");

  const tokenBefore = await page.evaluate(() =>
    localStorage.getItem("dravo.token"),
  );
  await page.getByRole("button", { name: "Sair" }).click();
  await page.getByPlaceholder("E-mail").waitFor();
  const stored = await page.evaluate(() =>
    Object.entries(localStorage)
      .map(([k, v]) => `${k}=${v}`)
      .join("\n"),
  );
  expect(tokenBefore).toBeTruthy();
  expect(stored).not.toContain(tokenBefore!);
  expect(stored).not.toContain("dravo.token=");
  await context.close();
});
