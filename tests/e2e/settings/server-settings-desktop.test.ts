// A server's settings in the desktop program against the local service, typed on the program's own window: a role
// with a permission given to a member, a ban confirmed and taken back, and the server deleted by typing its name.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { holdBuiltPortForSuite } from "../lib/built-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { clickButton, signInOnDesktop } from "../lib/desktop.ts";
import { artifactsDir } from "../lib/paths.ts";
import { ana, bia } from "../lib/people.ts";
import { waitFor } from "../lib/ports.ts";
import { startSeededDesktop, type SeededDesktop } from "../lib/seeded-desktop.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

let desktop: SeededDesktop;
let page: CdpPage;
let tries = 0;

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression, 60_000);
const textShown = (text: string) => `document.body.innerText.includes(${js(text)})`;
const dialog = '[role="dialog"]';
const biaRow = `[...document.querySelectorAll("li[data-member]")].find((li) => li.innerText.includes("Bia"))`;
const inRail = (name: string) =>
  `[...document.querySelectorAll("button")].some((b) => b.getAttribute("aria-label") === ${js(name)} || b.title === ${js(name)})`;

/** Types on the program's window with the X keyboard, into the focused field. */
async function typeOnWindow(selector: string, text: string): Promise<void> {
  const window = await waitFor(
    "the program's window",
    async () => (await visibleWindows(desktop.display, "Murvela"))[0],
  );
  await xdotool(desktop.display, "windowactivate", "--sync", window);
  await until(`the field ${selector}`, `!!document.querySelector(${js(selector)})`);
  await page.evaluate(
    `(() => { const f = document.querySelector(${js(selector)}); f.focus(); f.select(); })()`,
  );
  await until("the field focused", `document.activeElement === document.querySelector(${js(selector)})`);
  await xdotool(desktop.display, "type", "--delay", "20", text);
  await until(`${js(text)} typed`, `document.querySelector(${js(selector)}).value === ${js(text)}`);
}

const seed = { users: [ana, bia], servers: [{ name: "Clube", owner: "ana", members: ["bia"] }] };

holdBuiltPortForSuite();

// The teardown waits for the setup, even one that timed out, so nothing it went on to start outlives the suite.
let setup: Promise<void> | undefined;

beforeAll(() => {
  setup = (async () => {
    desktop = await startSeededDesktop(seed);
    page = desktop.page;
    mkdirSync(artifactsDir, { recursive: true });
  })();
  return setup;
}, 180_000);

afterAll(async () => {
  await setup?.catch(() => {});
  await desktop?.stop();
}, 300_000);

it("a role with a permission for a member, a ban and an unban, and deleting the server by its name", async () => {
  // A second try starts again from the seed, on the sign-in screen.
  if (tries++ > 0) {
    expect((await desktop.service.call("POST", "/test/reset")).status).toBe(200);
    expect((await desktop.service.call("POST", "/test/seed", seed)).status).toBe(200);
    await page.reload();
  }
  await signInOnDesktop(page, ana);
  await until("the server in the rail", inRail("Clube"));
  await clickButton(page, "Clube");
  const head = 'button[title="Opções do servidor"]';
  await until("the server's header", `!!document.querySelector(${js(head)})`);
  await page.clickElement(head);
  await until(
    "the server menu",
    `!![...document.querySelectorAll('[role="menuitem"]')].find((m) => m.textContent.includes("Configurações do servidor"))`,
  );
  await page.evaluate(
    `[...document.querySelectorAll('[role="menuitem"]')].find((m) => m.textContent.includes("Configurações do servidor")).click()`,
  );
  await until("the settings", `!!document.querySelector('${dialog} [data-testid="invite-link"]')`);

  await clickButton(page, "Cargos", `${dialog} nav`);
  await clickButton(page, "Novo cargo", dialog);
  await until(
    "the new role",
    `document.querySelector('input[aria-label="Nome do cargo"]')?.value === "novo cargo"`,
  );
  await typeOnWindow('input[aria-label="Nome do cargo"]', "Zeladoria");
  await clickButton(page, "#7fb3d5", dialog);
  const manage = `[...document.querySelectorAll(${js(`${dialog} label`)})].find((l) => l.textContent.includes("Gerenciar servidor")).querySelector("input")`;
  await page.evaluate(`${manage}.click()`);
  await clickButton(page, "Salvar alterações", dialog);
  await until(
    "the saved role",
    `!!document.querySelector('ul[aria-label="Cargos"]')?.innerText.includes("Zeladoria")`,
  );
  // One look at the program's drawing; the chromium suite shoots every section.
  writeFileSync(join(artifactsDir, "server-settings-desktop-roles.png"), await page.screenshot());

  await clickButton(page, "Membros", `${dialog} nav`);
  await until("Bia in the members", `!!${biaRow}`);
  await page.evaluate(`${biaRow}.querySelector("button").click()`);
  const roleBox = `[...${biaRow}.querySelectorAll("label")].find((l) => l.textContent.includes("Zeladoria"))?.querySelector("input")`;
  await until("the role's box", `!!${roleBox}`);
  await page.evaluate(`${roleBox}.click()`);
  // The box follows the member's record, so it ticks once the service answered.
  await until("the role given", `${roleBox}?.checked === true`);

  await clickButton(page, "Banir", "li[data-member]");
  await until("the ban's question", textShown("Banir Bia?"));
  await clickButton(page, "Confirmar", "li[data-member]");
  await until("Bia out of the members", `!${biaRow}`);
  await clickButton(page, "Banidos", `${dialog} nav`);
  await until("the ban", `/banido em /.test(document.querySelector('${dialog}').innerText)`);
  await clickButton(page, "Desbanir", dialog);
  await until("no one banned", textShown("Ninguém banido."));

  await clickButton(page, "Excluir servidor", `${dialog} nav`);
  const confirm = 'input[aria-label="Nome do servidor para confirmar"]';
  const remove = `[...document.querySelectorAll(${js(`${dialog} button`)})].find((b) => b.textContent === "Excluir Clube")`;
  await typeOnWindow(confirm, "Club");
  expect(await page.evaluate(`${remove}.disabled`)).toBe(true);
  await typeOnWindow(confirm, "Clube");
  await until("the delete button enabled", `!${remove}.disabled`);
  await page.evaluate(`${remove}.click()`);
  await until("the settings closed", `!document.querySelector('${dialog}')`);
  await until("the server out of the rail", `!${inRail("Clube")}`);
}, 300_000);
