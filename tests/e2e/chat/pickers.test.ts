// The composer's pickers and the bot as a person uses them in chromium against the local service: a GIF found by
// its words and sent, an emoji found without its accent and kept among the recent ones over a reload, and the
// bot's command list and answer in the staff's conversation with it.
import type { Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import {
  allInColourFont,
  backdropFilters,
  emojiFonts,
  kEmojiSample,
  tokenColour,
} from "../lib/look-probes.ts";
import { kWaitMs } from "../lib/ports.ts";
import { ana, bia } from "../lib/people.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;
let page: Page;

beforeAll(async () => {
  stack = await startWebStack("chat-pickers");
  ({ service, site } = stack);
  const seeded = await service.call("POST", "/test/seed", {
    users: [{ ...ana, staff: true }, bia],
    servers: [{ name: "Gatos", owner: "bia", members: ["ana"], textChannels: ["geral"] }],
  });
  expect(seeded.status).toBe(200);
  page = await (await stack.context({ initScript: kQuietStart })).newPage();
  await signInWithForm(page, site.url, ana);
  await channelInput().waitFor({ timeout: kWaitMs });
}, 480_000);

afterAll(() => stack?.stop());

const channelInput = () => page.getByRole("textbox", { name: "Mensagem para #geral" });

it("finds a GIF by a word and sends it; the picture arrives as a message and draws", async () => {
  await page.getByRole("button", { name: "GIF", exact: true }).click();
  const picker = page.getByRole("dialog", { name: "GIFs" });
  await picker.getByText("Em alta").waitFor();
  await picker.getByRole("textbox", { name: "Buscar GIF" }).fill("gato");
  await picker.getByText("Resultados").waitFor();
  await picker.getByTitle("Gato piscando").click();
  await picker.waitFor({ state: "detached" });
  expect(await channelInput().evaluate((el) => el === document.activeElement)).toBe(true);
  const sent = page.locator("[id^=msg-] img[src$='/gifs/files/gato-piscando.gif']");
  await sent.waitFor({ timeout: kWaitMs });
  await expect
    .poll(() => sent.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth), {
      timeout: kWaitMs,
    })
    .toBe(64);
  expect(stack.outside).toEqual([]);
}, 240_000);

it("finds the heart without its accent, and keeps it among the recent emojis after a reload", async () => {
  await page.getByRole("button", { name: "Emojis" }).click();
  await page.getByRole("textbox", { name: "Buscar emoji" }).fill("coracao");
  // the picker's emoji take the colour emoji font, the older ones that DejaVu Sans has too
  const devtools = await page.context().newCDPSession(page);
  await devtools.send("DOM.enable");
  await devtools.send("CSS.enable");
  const send = (method: string, params?: Record<string, unknown>) =>
    devtools.send(method as never, params as never);
  const evaluate = (expression: string) => page.evaluate(expression);
  expect(await emojiFonts(evaluate, send, "[role=dialog][aria-label=Emojis]", kEmojiSample)).toEqual(
    allInColourFont(kEmojiSample),
  );
  await devtools.detach();
  // chromium here draws without a GPU, so no blur: the picker is filled solid, not see-through
  expect(await page.evaluate(`document.documentElement.getAttribute("data-blur")`)).toBe("off");
  const fill = await page
    .getByRole("dialog", { name: "Emojis" })
    .evaluate((picker) => getComputedStyle(picker, "::before").backgroundColor);
  expect(fill).toBe(await page.evaluate(tokenColour("--sheet-solid")));
  expect(await page.evaluate(backdropFilters)).toEqual([]);
  await page.getByRole("button", { name: "coração", exact: true }).click();
  expect(await channelInput().inputValue()).toBe("❤\uFE0F");
  await page.keyboard.press("Escape");
  await page.reload();
  await channelInput().waitFor({ timeout: kWaitMs });
  await page.getByRole("button", { name: "Emojis" }).click();
  const recents = page.getByRole("region", { name: "Usados recentemente" });
  await recents.getByRole("button", { name: "coração", exact: true }).waitFor();
}, 240_000);

it("lists the bot's commands to staff in its conversation, and the bot answers the help command", async () => {
  await page.getByRole("button", { name: "Início" }).click();
  await page.locator("[data-dm]", { hasText: "Murvela" }).getByRole("button").first().click();
  const input = page.getByRole("textbox", { name: "Mensagem para Murvela" });
  await input.waitFor({ timeout: kWaitMs });
  expect(await input.getAttribute("placeholder")).toBe("Digite / pra ver os comandos da Murvela");
  await input.pressSequentially("/a");
  const list = page.getByRole("listbox", { name: "🐱 Comandos da Murvela" });
  await list.waitFor();
  expect(await list.getByRole("option").allTextContents()).toEqual([
    expect.stringContaining("/aviso"),
    expect.stringContaining("/ajuda"),
  ]);
  await input.pressSequentially("juda");
  await input.press("Enter");
  const answer = page.locator("[id^=msg-]", { hasText: "/banir <id|nome> [motivo]" });
  await answer.waitFor({ timeout: kWaitMs });
  expect(await answer.textContent()).toContain("Murvela");
}, 240_000);
