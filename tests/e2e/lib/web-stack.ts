// The front end in chromium against a local service of the suite's own: the service, the built page served on
// 127.0.0.1, and the browser, started and stopped together.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, BrowserContext, BrowserContextOptions, Page } from "playwright-core";
import { LocalService } from "../../../web/core/testing/local-service.ts";
import { launchChromium } from "./browser.ts";
import { kPageLoadMs } from "./ports.ts";
import { buildFrontEnd } from "./front-end-build.ts";
import { serveStatic, type StaticServer } from "./static-server.ts";

/** What every page starts with: no season of the calendar, and the style already chosen. */
export const kQuietStart = `
  localStorage.setItem("dravo.seasonOverride", "off");
  localStorage.setItem("dravo.uiVersionChosen", "1");
`;

export interface WebStack {
  service: LocalService;
  site: StaticServer;
  browser: Browser;
  /** Addresses off this machine that a page tried to reach (and was refused). */
  outside: string[];
  /** A context whose requests never leave this machine, with the given script run before the page's own. */
  context(
    options?: BrowserContextOptions & { initScript?: string; permissions?: string[] },
  ): Promise<BrowserContext>;
  stop(): Promise<void>;
}

/** Starts a service, builds the page (the whole app, or the one under `root`) against it, serves it and a browser. */
export async function startWebStack(name: string, root?: string): Promise<WebStack> {
  const outDir = mkdtempSync(join(tmpdir(), `murvela-${name}-`));
  const stops: (() => Promise<void>)[] = [async () => rmSync(outDir, { recursive: true, force: true })];
  const stopAll = async () => {
    for (const stop of stops.splice(0).reverse()) await stop();
  };
  let service: LocalService, site: StaticServer, browser: Browser;
  try {
    service = await LocalService.start();
    stops.push(() => service.stop());
    await buildFrontEnd({ outDir, apiBase: service.base, gatewayUrl: service.gatewayUrl, root });
    site = await serveStatic(outDir);
    stops.push(() => site.close());
    browser = await launchChromium();
    stops.push(() => browser.close());
  } catch (error) {
    await stopAll();
    throw error;
  }
  const outside: string[] = [];
  return {
    service,
    site,
    browser,
    outside,
    async context({ initScript, permissions, ...options } = {}) {
      const context = await browser.newContext(options);
      if (permissions) await context.grantPermissions(permissions, { origin: site.url });
      await context.route(
        (url) => url.hostname !== "127.0.0.1",
        (route) => {
          outside.push(route.request().url());
          return route.abort();
        },
      );
      if (initScript) await context.addInitScript({ content: initScript });
      return context;
    },
    stop: stopAll,
  };
}

/** Opens the app on `page` and signs in with the login form. */
export async function signInWithForm(page: Page, siteUrl: string, who: { email: string; password: string }) {
  // Among several busy pages on two cores the app's first load alone can take longer than the default 30 s.
  await page.goto(siteUrl + "/", { timeout: kPageLoadMs });
  await page.getByPlaceholder("E-mail").fill(who.email, { timeout: kPageLoadMs });
  await page.getByPlaceholder("Senha").fill(who.password);
  await page.getByRole("button", { name: "Entrar", exact: true }).click();
}
