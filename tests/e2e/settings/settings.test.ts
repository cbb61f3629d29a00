// The settings in chromium against the local service: search, a look that changes at once and survives a reload,
// what is new, the logs sent to support without secrets, the narrow navigation row, and signing out.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { artifactsDir } from "../lib/paths.ts";
import { ana } from "../lib/people.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;

beforeAll(async () => {
  stack = await startWebStack("settings");
  ({ service, site } = stack);
  const seeded = await service.call("POST", "/test/seed", { users: [ana] });
  expect(seeded.status).toBe(200);
  mkdirSync(artifactsDir, { recursive: true });
});

afterAll(() => stack?.stop());

const rootAttr = (page: Page, name: string) =>
  page.evaluate((n) => document.documentElement.getAttribute(n), name);
const settings = (page: Page) =>
  page.getByRole("navigation", { name: "Configurações" });
const paneTitle = (page: Page) => page.locator(".m2-screen section header h2");

async function openSettings(page: Page) {
  await page.getByRole("button", { name: "Configurações" }).click();
  await settings(page).waitFor();
}

it("searches, changes the look at once and for good, sends the logs and signs out", async () => {
  const context = await stack.context({ viewport: { width: 1280, height: 800 }, initScript: kQuietStart });
  const page = await context.newPage();
  await signInWithForm(page, site.url, ana);

  await openSettings(page);
  const search = page.getByRole("searchbox", {
    name: "Buscar nas configurações",
  });
  await search.fill("senha");
  await expect
    .poll(() => settings(page).getByRole("button").allTextContents())
    .toContain("Minha conta");
  await search.press("Enter");
  await expect.poll(() => paneTitle(page).textContent()).toBe("Minha conta");
  expect(await search.inputValue()).toBe("");

  // The look: style, accent and size, each at once.
  await settings(page).getByRole("button", { name: "Aparência" }).click();
  await page.getByRole("button", { name: /^Névoa/ }).click();
  await expect.poll(() => rootAttr(page, "data-version")).toBe("nevoa");
  await page.getByRole("button", { name: "Verde" }).click();
  await expect
    .poll(() =>
      page.evaluate(() =>
        document.documentElement.style.getPropertyValue("--accent-custom"),
      ),
    )
    .toBe("#22c55e");
  await page.getByRole("button", { name: "Grande (110%)" }).click();
  await expect
    .poll(() =>
      page.evaluate(() =>
        document.documentElement.style.getPropertyValue("zoom"),
      ),
    )
    .toBe("1.1");
  await page.screenshot({
    path: join(artifactsDir, "settings-1280-nevoa.png"),
  });

  // ... and after a reload.
  await page.reload();
  await page.getByRole("button", { name: "Configurações" }).waitFor();
  expect(await rootAttr(page, "data-version")).toBe("nevoa");
  expect(
    await page.evaluate(() =>
      document.documentElement.style.getPropertyValue("--accent-custom"),
    ),
  ).toBe("#22c55e");

  // What is new: the dot goes once it is seen; a browser has no version of its own.
  await openSettings(page);
  const dot = settings(page).getByRole("img", { name: "novo" });
  expect(await dot.count()).toBe(1);
  await settings(page)
    .getByRole("button", { name: /Novidades/ })
    .click();
  await page.getByText("mais recente").waitFor();
  expect(await page.getByText("sua versão").count()).toBe(0);
  await expect.poll(() => dot.count()).toBe(0);

  // The logs reach support with the token and the address replaced.
  const before = await service.call("GET", "/test/support-logs");
  const sentBefore = (before.json as { logs: unknown[] }).logs.length;
  const token = await page.evaluate(() => localStorage.getItem("dravo.token"));
  await page.evaluate(
    (t) => console.warn(`teste de envio ana@exemplo.com.br Bearer ${t}`),
    token,
  );
  await settings(page).getByRole("button", { name: "Sobre", exact: true }).click();
  await page.getByText("Versão navegador · navegador").waitFor();
  expect(await page.getByText("Procurar atualização").count()).toBe(0);
  await page
    .getByRole("button", { name: "Enviar logs para o suporte" })
    .click();
  await page.getByText("Logs enviados").waitFor();
  const kept = await service.call("GET", "/test/support-logs");
  const logs = (kept.json as { logs: { text: string }[] }).logs;
  expect(logs).toHaveLength(sentBefore + 1);
  const sent = logs.at(-1)!.text;
  expect(sent).toContain("teste de envio");
  expect(sent).not.toContain("ana@exemplo.com.br");
  if (token) expect(sent).not.toContain(token);
  await page.getByRole("button", { name: "Entendi" }).click();

  // Below 768 px the navigation is one row of entries over the pane.
  await page.setViewportSize({ width: 600, height: 800 });
  await expect
    .poll(async () => {
      const boxes = await Promise.all(
        ["Minha conta", "Perfil", "Voz e vídeo"].map((name) =>
          settings(page).getByRole("button", { name }).boundingBox(),
        ),
      );
      const [a, b, c] = boxes;
      return (
        !!a &&
        !!b &&
        !!c &&
        a.y === b.y &&
        b.y === c.y &&
        a.x < b.x &&
        b.x < c.x
      );
    })
    .toBe(true);
  expect(await page.getByRole("searchbox").count()).toBe(0);
  await page.screenshot({ path: join(artifactsDir, "settings-600-nevoa.png") });
  await page.getByRole("button", { name: "Fechar (Esc)" }).click();

  // The other style, for the screenshots.
  await page.setViewportSize({ width: 1280, height: 800 });
  await openSettings(page);
  await settings(page).getByRole("button", { name: "Aparência" }).click();
  await page.getByRole("button", { name: /^Aurora/ }).click();
  await expect.poll(() => rootAttr(page, "data-version")).toBe("aurora");
  await page.screenshot({
    path: join(artifactsDir, "settings-1280-aurora.png"),
  });
  await page.setViewportSize({ width: 600, height: 800 });
  await page.screenshot({
    path: join(artifactsDir, "settings-600-aurora.png"),
  });

  // Signing out closes the settings and returns to the sign-in screen.
  await settings(page).getByRole("button", { name: "Sair da conta" }).click();
  await page.getByRole("button", { name: "Sair (Ana)" }).click();
  await page.getByPlaceholder("E-mail").waitFor();
  expect(await page.locator(".m2-screen").count()).toBe(0);
  expect(
    await page.evaluate(() => localStorage.getItem("dravo.token")),
  ).toBeNull();
  await page.close();
});
