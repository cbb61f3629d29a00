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
    await page.close();
  });
});
