// A server's settings in chromium against the local service: the owner makes a role with a permission and gives it
// to a member, who then renames the server; a ban that takes the server away and an unban; deleting by its name.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { artifactsDir } from "../lib/paths.ts";
import { ana, bia } from "../lib/people.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;

beforeAll(async () => {
  stack = await startWebStack("server-settings");
  mkdirSync(artifactsDir, { recursive: true });
}, 480_000);

afterAll(() => stack?.stop());

async function signIn(who: { email: string; password: string }): Promise<Page> {
  const context = await stack.context({ viewport: { width: 1280, height: 800 }, initScript: kQuietStart });
  const page = await context.newPage();
  await signInWithForm(page, stack.site.url, who);
  await page.getByRole("navigation", { name: "Navegação" }).waitFor();
  return page;
}

const modal = (page: Page) => page.getByRole("dialog");
const nav = (page: Page, server: string) => page.getByRole("navigation", { name: server });
const shot = (page: Page, name: string) =>
  page.screenshot({ path: join(artifactsDir, `server-settings-${name}.png`), animations: "disabled" });

async function openSettings(page: Page) {
  await page.getByRole("navigation", { name: "Navegação" }).getByTitle("Opções do servidor").click();
  await page.getByRole("menuitem", { name: "Configurações do servidor" }).click();
  await modal(page).waitFor();
}

it("a role with a permission lets a member rename the server; a ban and an unban; the owner deletes it by its name", async () => {
  expect((await stack.service.call("POST", "/test/reset")).status).toBe(200);
  const seeded = await stack.service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Clube", owner: "ana", members: ["bia"] }],
  });
  expect(seeded.status).toBe(200);
  const anaPage = await signIn(ana);
  const biaPage = await signIn(bia);

  // Bia holds nothing yet: the name is read-only to her, and she may leave, not delete.
  await openSettings(biaPage);
  expect(await biaPage.getByLabel("Nome do servidor", { exact: true }).isDisabled()).toBe(true);
  await nav(biaPage, "Clube").getByRole("button", { name: "Sair do servidor" }).waitFor();
  expect(await nav(biaPage, "Clube").getByRole("button", { name: "Banidos" }).count()).toBe(0);
  await biaPage.getByRole("button", { name: "Fechar (Esc)" }).click();

  await openSettings(anaPage);
  await anaPage.getByTestId("invite-link").waitFor();
  await shot(anaPage, "overview");

  await nav(anaPage, "Clube").getByRole("button", { name: "Cargos" }).click();
  await anaPage.getByRole("button", { name: "Novo cargo" }).click();
  const roleName = anaPage.getByLabel("Nome do cargo");
  await expect.poll(() => roleName.inputValue(), { timeout: 20_000 }).toBe("novo cargo");
  await roleName.fill("Zeladoria");
  await anaPage.getByRole("button", { name: "#7fb3d5" }).click();
  await anaPage.getByLabel(/Gerenciar servidor/).check();
  await anaPage.getByRole("button", { name: "Salvar alterações" }).click();
  await anaPage.getByRole("list", { name: "Cargos" }).getByText("Zeladoria").waitFor();
  await expect.poll(() => anaPage.getByRole("button", { name: "Salvar alterações" }).isDisabled()).toBe(true);
  await shot(anaPage, "roles");

  await nav(anaPage, "Clube").getByRole("button", { name: "Membros" }).click();
  const biaRow = anaPage.locator("li[data-member]", { hasText: "Bia" });
  await biaRow.getByRole("button").first().click();
  // The box follows the member's record, so it ticks once the service answered.
  await biaRow.getByLabel("Zeladoria").click();
  await expect.poll(() => biaRow.getByLabel("Zeladoria").isChecked(), { timeout: 20_000 }).toBe(true);
  await biaRow.getByText("Zeladoria").nth(1).waitFor();
  await shot(anaPage, "members");

  // With the role Bia renames the server, and Ana's settings follow the new name.
  await openSettings(biaPage);
  const biaName = biaPage.getByLabel("Nome do servidor", { exact: true });
  await expect.poll(() => biaName.isDisabled(), { timeout: 20_000 }).toBe(false);
  await biaName.fill("Clube da Zeladoria");
  await biaName.press("Enter");
  await nav(anaPage, "Clube da Zeladoria").waitFor({ timeout: 20_000 });
  await biaPage.getByRole("button", { name: "Fechar (Esc)" }).click();

  // Ban: the server leaves Bia's rail, and comes back to the list only by an unban.
  await biaRow.getByRole("button", { name: "Banir" }).click();
  await biaRow.getByText("Banir Bia?").waitFor();
  await biaRow.getByRole("button", { name: "Confirmar" }).click();
  await biaRow.waitFor({ state: "detached", timeout: 20_000 });
  await biaPage
    .getByRole("button", { name: "Clube da Zeladoria", exact: true })
    .waitFor({ state: "detached", timeout: 20_000 });
  await nav(anaPage, "Clube da Zeladoria").getByRole("button", { name: "Banidos" }).click();
  await anaPage.getByText(/^banido em /).waitFor();
  await shot(anaPage, "bans");
  await anaPage.getByRole("button", { name: "Desbanir" }).click();
  await anaPage.getByText("Ninguém banido.").waitFor();

  await nav(anaPage, "Clube da Zeladoria").getByRole("button", { name: "Excluir servidor" }).click();
  const remove = anaPage.getByRole("button", { name: "Excluir Clube da Zeladoria" });
  const typed = anaPage.getByLabel("Nome do servidor para confirmar");
  await typed.fill("Clube");
  expect(await remove.isDisabled()).toBe(true);
  await typed.fill("  Clube da Zeladoria ");
  await shot(anaPage, "delete");
  await remove.click();
  await modal(anaPage).waitFor({ state: "detached", timeout: 20_000 });
  await anaPage
    .getByRole("button", { name: "Clube da Zeladoria", exact: true })
    .waitFor({ state: "detached" });
  expect(stack.outside).toEqual([]);
}, 300_000);
