// The main window on a phone-sized page in chromium: the navigation and the members panel as overlays.
import type { Browser, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { LocalService } from "../../../web/core/testing/local-service.ts";
import { ana } from "../lib/people.ts";
import type { StaticServer } from "../lib/static-server.ts";
import { signInWithForm, startWebStack, type WebStack } from "../lib/web-stack.ts";

let stack: WebStack;
let service: LocalService;
let site: StaticServer;
let browser: Browser;

beforeAll(async () => {
  stack = await startWebStack("mainwin");
  ({ service, site, browser } = stack);
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana],
    servers: [
      {
        name: "Gatos",
        owner: "ana",
        textChannels: ["geral", "memes"],
        voiceRooms: ["Sala"],
      },
    ],
  });
  expect(seeded.status).toBe(200);
});

afterAll(() => stack?.stop());

/** Where the element sits across the 375 px page: "in" when it covers it, "out" when shifted off to the left. */
async function placement(locator: Locator): Promise<"in" | "out" | "gone"> {
  if ((await locator.count()) === 0) return "gone";
  const box = await locator.boundingBox();
  if (!box) return "gone";
  if (box.x + box.width <= 0) return "out";
  return box.x === 0 && box.width === 375 ? "in" : "gone";
}

it("opens and closes the navigation and the members panel on a 375 px page", async () => {
  const page = await browser.newPage({ viewport: { width: 375, height: 740 } });
  await signInWithForm(page, site.url, ana);

  // The style chooser comes once, after sign-in.
  await page.getByRole("button", { name: "Continuar com Aurora" }).click();
  await expect.poll(() => page.evaluate(() => localStorage.getItem("dravo.uiVersionChosen"))).toBe("1");

  // A plain browser hides the title bar on narrow screens; the navigation starts open over the whole width.
  expect(await page.locator(".m2-titlebar").isVisible()).toBe(false);
  // Hidden from assistive technology while shifted out, so found by its class.
  const nav = page.locator("nav.m2-nav");
  await expect.poll(() => placement(nav)).toBe("in");

  // Going somewhere through the switcher closes the navigation.
  await page.keyboard.press("Control+k");
  await page.getByRole("textbox", { name: "Buscar servidores, canais ou pessoas" }).fill("#ger");
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "#geral" }).waitFor();
  await expect.poll(() => placement(nav)).toBe("out");

  const members = page.getByRole("complementary", { name: "Membros" });
  expect(await placement(members)).toBe("gone");
  await page.getByRole("button", { name: "Membros" }).click();
  await expect.poll(() => placement(members)).toBe("in");
  await members.getByRole("button", { name: "Voltar" }).click();
  await expect.poll(() => placement(members)).toBe("gone");
  // Escape closes it too, and the focus goes back to the button that opened it.
  const toggle = page.getByRole("button", { name: "Membros" });
  await toggle.click();
  await expect.poll(() => placement(members)).toBe("in");
  await page.keyboard.press("Escape");
  await expect.poll(() => placement(members)).toBe("gone");
  await expect.poll(() => toggle.evaluate((button) => button === document.activeElement)).toBe(true);

  // And the arrow in the pane's header brings the navigation back.
  await page.getByRole("button", { name: "Abrir navegação" }).click();
  await expect.poll(() => placement(nav)).toBe("in");
  await page.close();
});
