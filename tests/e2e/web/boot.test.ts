import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Browser, Page } from "playwright-core";
import { launchChromium } from "../lib/browser.ts";
import { fakeHostScript } from "../lib/fake-host-script.ts";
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

// The companion roots mark themselves; the main window's root is whatever renders into #root.
const rootSelector = (kind: string) => (kind === "main" ? "#root > *" : `[data-root="${kind}"]`);

/** Opens a page, collecting its console lines, and waits until the root of the expected kind is rendered. */
async function open(path: string, kind: string, initScript?: string) {
  const page: Page = await browser.newPage();
  const consoleLines: string[] = [];
  const scripts: string[] = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  page.on("request", (request) => {
    if (request.resourceType() === "script") scripts.push(new URL(request.url()).pathname);
  });
  if (initScript) await page.addInitScript({ content: initScript });
  await page.goto(server.url + path);
  await page.waitForSelector(rootSelector(kind), { state: "attached" });
  const bootLine = () => consoleLines.find((line) => line.startsWith(`[app] boot (${kind})`));
  await expect.poll(bootLine).toBeTruthy();
  return { page, bootLine: bootLine()!, scripts };
}

const backgrounds = (page: Page) =>
  page.evaluate(() => ({
    html: getComputedStyle(document.documentElement).backgroundColor,
    body: getComputedStyle(document.body).backgroundColor,
    version: document.documentElement.getAttribute("data-version"),
    os: document.documentElement.getAttribute("data-os"),
  }));

describe("boot in chromium", () => {
  it("boots the main window as a browser page", async () => {
    const { page, bootLine } = await open("/", "main");
    expect(bootLine).toBe('[app] boot (main) {"version":"navegador"}');
    expect(await backgrounds(page)).toMatchObject({ html: "rgb(7, 8, 13)", version: "aurora", os: "web" });
    await page.close();
  });

  it.each([
    ["/?overlay=1", "overlay"],
    ["/?widget=call&overlay=1", "call-widget"],
  ])("%s boots the %s window without a painted background", async (path, kind) => {
    const { page } = await open(path, kind);
    expect(await backgrounds(page)).toEqual({
      html: "rgba(0, 0, 0, 0)",
      body: "rgba(0, 0, 0, 0)",
      version: null,
      os: "web",
    });
    await page.close();
  });

  it.each(["main", "overlay", "call-widget", "party-widget"])(
    "with the shell's fake as %s, that window's root boots with the fake's version",
    async (label) => {
      const script = await fakeHostScript(label, { version: "0.9.9-fake" });
      const { page, bootLine, scripts } = await open("/", label, script);
      expect(bootLine).toBe(`[app] boot (${label}) {"version":"0.9.9-fake"}`);
      expect((await backgrounds(page)).os).toBe("linux");
      // Only the main window loads the main window's chunk (its app, views and voice engine).
      const mainChunk = scripts.filter((path) => /\/assets\/main-window-[^/]+\.js$/.test(path));
      expect(mainChunk).toHaveLength(label === "main" ? 1 : 0);
      await page.close();
    },
  );
});
