// The chat zoomed to 125 % in a window whose page is as wide as the program's smallest window at 100 %: a
// message's menu opens under the pointer and inside the window, and a reply's preview never widens the list into
// a sideways scroll.
import type { Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import { ana } from "../lib/people.ts";
import { kQuietStart, signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let page: Page;
const kScale = 1.25;
const kWindow = { width: 960 * kScale, height: 720 };

beforeAll(async () => {
  stack = await startWebStack("chat-at-scale");
  const seeded = await stack.service.call("POST", "/test/seed", {
    users: [ana],
    servers: [{ name: "Gatos", owner: "ana", textChannels: ["geral"] }],
  });
  expect(seeded.status).toBe(200);
  const context = await stack.context({
    viewport: kWindow,
    initScript: `${kQuietStart} localStorage.setItem("dravo.uiScale", "${kScale}");`,
  });
  page = await context.newPage();
  await signInWithForm(page, stack.site.url, ana);
  await composer().waitFor();
}, 480_000);

afterAll(() => stack?.stop());

const composer = () => page.getByRole("textbox", { name: "Mensagem para #geral" });
const messageWith = (text: string) => page.locator("[id^=msg-]", { hasText: text }).last();

async function send(text: string) {
  await composer().fill(text);
  await composer().press("Enter");
  await messageWith(text).waitFor();
}

/** Right-clicks at a point of the window and answers the menu that opened, with its box in window pixels. */
async function menuAt(
  x: number,
  y: number,
): Promise<{ menu: Locator; box: { x: number; y: number; width: number; height: number } }> {
  await page.mouse.click(x, y, { button: "right" });
  const menu = page.getByRole("menu", { name: "Ana" });
  await menu.waitFor();
  // measured once its opening animation, which scales it, has run
  await menu.evaluate((el) => Promise.all(el.getAnimations().map((a) => a.finished)));
  const box = await menu.boundingBox();
  expect(box).not.toBeNull();
  return { menu, box: box! };
}

async function closeMenu(menu: Locator) {
  await page.keyboard.press("Escape");
  await menu.waitFor({ state: "detached" });
}

const long = "um gato comprido ".repeat(30).trim();

it("opens a message's menu under the pointer at 125 %, and keeps it inside the window at the edge", async () => {
  expect(await page.evaluate(() => document.documentElement.style.zoom)).toBe(String(kScale));
  await send(long);
  const text = await messageWith(long).getByText(long).boundingBox();
  expect(text).not.toBeNull();

  const at = { x: text!.x + 20, y: text!.y + 5 };
  const { menu, box } = await menuAt(at.x, at.y);
  expect(Math.abs(box.x - at.x)).toBeLessThanOrEqual(2);
  expect(Math.abs(box.y - at.y)).toBeLessThanOrEqual(2);
  await closeMenu(menu);

  // At the message's lower right end, near the window's bottom, the menu is pushed up: every entry within the window.
  const row = await messageWith(long).boundingBox();
  const edge = { x: row!.x + row!.width - 4, y: text!.y + text!.height - 4 };
  const pushed = await menuAt(edge.x, edge.y);
  expect(pushed.box.x + pushed.box.width).toBeLessThanOrEqual(kWindow.width - 8 * kScale + 1);
  expect(pushed.box.y + pushed.box.height).toBeLessThanOrEqual(kWindow.height - 8 * kScale + 1);
  const last = await pushed.menu.getByRole("menuitem", { name: "Apagar mensagem" }).boundingBox();
  expect(last!.y + last!.height).toBeLessThanOrEqual(kWindow.height);
  await closeMenu(pushed.menu);
});

it("shows a reply to a long message on one cut line, without a sideways scroll", async () => {
  const { menu } = await menuAt(...(await pointInside(messageWith(long))));
  await menu.getByRole("menuitem", { name: "Responder" }).click();
  await page.getByText("Respondendo a").waitFor();
  await send("concordo");
  const preview = messageWith("concordo").getByTitle("Ir para a mensagem");
  await preview.waitFor();
  const overflow = await page.evaluate(() => {
    const list = document.querySelector(".mv-chat-scroll")!;
    return { scroll: list.scrollWidth, client: list.clientWidth };
  });
  expect(overflow.scroll).toBeLessThanOrEqual(overflow.client);
  const [row, line] = await Promise.all([messageWith("concordo").boundingBox(), preview.boundingBox()]);
  expect(line!.x + line!.width).toBeLessThanOrEqual(row!.x + row!.width + 1);
});

async function pointInside(target: Locator): Promise<[number, number]> {
  const box = await target.boundingBox();
  expect(box).not.toBeNull();
  return [box!.x + box!.width / 2, box!.y + Math.min(box!.height / 2, 20)];
}
