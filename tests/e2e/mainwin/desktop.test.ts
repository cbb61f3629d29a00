// The main window in the desktop program as a new user first sees it: the splash, then the sign-in screen, under
// the program's own title bar.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { waitFor } from "../lib/ports.ts";

let display: Display;
let program: DesktopProgram;
let page: CdpPage;

// Runs before the page's own scripts on every load: no season (so the splash has its plain text), and a note of
// every text the splash showed.
const WATCH_SPLASH = `
  localStorage.setItem("dravo.seasonOverride", "off");
  window.__splashTexts = [];
  new MutationObserver(() => {
    const splash = document.querySelector(".mv-splash [role=status]");
    if (splash && !window.__splashTexts.includes(splash.textContent)) window.__splashTexts.push(splash.textContent);
  }).observe(document, { subtree: true, childList: true, characterData: true });
`;

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: WATCH_SPLASH });
  await page.send("Page.reload");
});
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
});

const has = (selector: string) => page.evaluate<boolean>(`!!document.querySelector(${JSON.stringify(selector)})`);

it("shows the splash, then the sign-in screen under the title bar with its window buttons", async () => {
  await waitFor("the sign-in screen", async () =>
    (await page.evaluate<boolean>(
      `[...document.querySelectorAll("button")].some((b) => b.textContent === "Entrar")`,
    ))
      ? true
      : undefined,
  );
  const splash = await page.evaluate<string[]>("window.__splashTexts");
  expect(splash.some((text) => text.startsWith("Acordando a Murvela…"))).toBe(true);
  expect(await has(".m2-titlebar[data-drag-region]")).toBe(true);
  for (const label of ["Minimizar", "Maximizar", "Fechar"]) {
    expect(await has(`.m2-titlebar button[aria-label="${label}"]`)).toBe(true);
  }
  expect(await page.evaluate("document.title")).toBe("Murvela");
});
