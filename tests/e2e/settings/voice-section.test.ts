// The voice settings in chromium with its fake microphone: the meter lights from the section's own test, the
// manual gate shows its threshold, and pausing darkens it.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { chromium, type Browser } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { kChromiumArgs } from "../lib/browser.ts";
import { artifactsDir } from "../lib/paths.ts";
import { ana } from "../lib/people.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let browser: Browser;

beforeAll(async () => {
  stack = await startWebStack("voice-section");
  browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...kChromiumArgs, "--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream"],
  });
  mkdirSync(artifactsDir, { recursive: true });
}, 480_000);

afterAll(async () => {
  await browser?.close();
  await stack?.stop();
});

it("the fake microphone lights the meter, the manual gate shows its threshold, and a pause darkens it", async () => {
  expect((await stack.service.call("POST", "/test/reset")).status).toBe(200);
  expect((await stack.service.call("POST", "/test/seed", { users: [ana] })).status).toBe(200);
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const outside: string[] = [];
  await context.route(
    (url) => url.hostname !== "127.0.0.1",
    (route) => {
      outside.push(route.request().url());
      return route.abort();
    },
  );
  await context.addInitScript({ content: kQuietStart });
  const page = await context.newPage();
  await signInWithForm(page, stack.site.url, ana);
  await page.getByRole("button", { name: "Configurações" }).click();
  await page
    .getByRole("navigation", { name: "Configurações" })
    .getByRole("button", { name: "Voz e vídeo" })
    .click();

  const meter = page.getByTestId("mic-meter");
  const status = page.getByRole("status");
  await status.getByText("Fale alguma coisa — a barra deve acender.").waitFor({ timeout: 30_000 });
  await meter.locator('[data-tone="accent"]').first().waitFor({ timeout: 30_000 });
  await page.screenshot({ path: join(artifactsDir, "voice-section-meter.png"), animations: "disabled" });

  await page.getByRole("button", { name: "Manual" }).click();
  await page.getByRole("button", { name: "Manual", pressed: true }).waitFor();
  await meter.getByTitle("Limiar: -50 dB").waitFor();
  await page.getByLabel("Limiar da sensibilidade").waitFor();
  await status.getByText(/limiar -50 dB\)\. Arraste até a barra/).waitFor();
  await page.screenshot({ path: join(artifactsDir, "voice-section-manual.png"), animations: "disabled" });

  await page.getByRole("button", { name: "Pausar teste" }).click();
  await status.getByText("Teste pausado.").waitFor();
  await expect.poll(() => meter.locator('[data-tone="dark"]').count()).toBe(24);
  expect(outside).toEqual([]);
}, 240_000);
