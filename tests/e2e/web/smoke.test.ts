import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import { serveStatic, type StaticServer } from "../lib/static-server.ts";
import { webDist } from "../lib/paths.ts";

let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  server = await serveStatic(webDist);
  browser = await launchChromium();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("web build in chromium", () => {
  it("opens with the product's title on the sign-in screen", async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.getByRole("button", { name: "Entrar", exact: true }).waitFor();
    expect(await page.title()).toBe("Murvela");
    // The card floats on the app's backdrop, and its logo is the app's own, in the accent colour.
    const look = await page.evaluate(() => ({
      screen: getComputedStyle(document.querySelector("main")!).backgroundColor,
      card: document.querySelector("main > section")!.classList.contains("m2-card"),
      logo: getComputedStyle(document.querySelector("main header svg g > circle")!).fill,
      accent: getComputedStyle(document.querySelector(".text-accent")!).color,
    }));
    expect(look).toMatchObject({ screen: "rgba(0, 0, 0, 0)", card: true, logo: look.accent });
    await page.close();
  });
});
