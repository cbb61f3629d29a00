// The main window in the desktop program as a new user meets it, against the local service: the splash, the
// sign-in screen under the program's own title bar, the style chooser once, the quick switcher, the unread count.
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { LocalService } from "../../../web/core/testing/local-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { holdBuiltPortForSuite, startOnBuiltPort } from "../lib/built-service.ts";
import { startDesktop, withKeyring, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, type Display } from "../lib/display.ts";
import { repoRoot } from "../lib/paths.ts";
import { kPageLoadMs } from "../lib/ports.ts";
import { ana, bia } from "../lib/people.ts";

let service: LocalService;
let display: Display;
let program: DesktopProgram;
let page: CdpPage;
let anaId: string;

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

holdBuiltPortForSuite();

beforeAll(async () => {
  service = await startOnBuiltPort();
  const seeded = await service.call("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Gatos", owner: "ana", members: ["bia"], textChannels: ["geral", "memes"] }],
  });
  expect(seeded.status).toBe(200);
  anaId = (seeded.json as { users: { id: string; username: string }[] }).users.find(
    (u) => u.username === "ana",
  )!.id;
  display = await startDisplay();
  program = await startDesktop(display, {}, [withKeyring]);
  page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: WATCH_SPLASH });
  await page.reload();
}, 150_000);
afterAll(async () => {
  page?.close();
  await program?.stop();
  await display?.stop();
  await service?.stop();
});

const js = (value: unknown) => JSON.stringify(value);
const has = (selector: string) => page.evaluate<boolean>(`!!document.querySelector(${js(selector)})`);
const until = (what: string, expression: string, timeoutMs?: number) =>
  page.until(what, expression, timeoutMs);
const buttonNamed = (text: string) =>
  `[...document.querySelectorAll("button")].find((b) => b.textContent === ${js(text)})`;

it("shows the splash, then the sign-in screen under the title bar with its window buttons", async () => {
  await until("the sign-in screen", `!!${buttonNamed("Entrar")}`);
  const splash = await page.evaluate<string[]>("window.__splashTexts");
  expect(splash.some((text) => text.startsWith("Acordando a Murvela…"))).toBe(true);
  expect(await has(".m2-titlebar[data-drag-region]")).toBe(true);
  for (const label of ["Minimizar", "Maximizar", "Fechar"]) {
    expect(await has(`.m2-titlebar button[aria-label="${label}"]`)).toBe(true);
  }
  expect(await page.evaluate("document.title")).toBe("Murvela");
});

it("signs in, offers the style chooser once, switches to a channel with Ctrl+K and counts unread messages", async () => {
  await page.typeInto('input[placeholder="E-mail"]', ana.email);
  await page.typeInto('input[placeholder="Senha"]', ana.password);
  await page.evaluate(`${buttonNamed("Entrar")}.click()`);

  // The chooser takes the keys once it has put the focus on its button. Signing in first loads the signed-in
  // views, as long as a page load on a starved machine.
  await until(
    "the style chooser",
    `document.activeElement === ${buttonNamed("Continuar com Aurora")}`,
    kPageLoadMs,
  );
  await page.press("Escape", "Escape", 27);
  await until("the chooser closed", `!${buttonNamed("Continuar com Aurora")}`);
  expect(await page.evaluate("localStorage.getItem('dravo.uiVersionChosen')")).toBe("1");

  await page.press("k", "KeyK", 75, 2);
  await until(
    "the quick switcher",
    `document.activeElement === document.querySelector('input[placeholder="Pra onde vamos?"]')`,
  );
  await page.insertText("#mem");
  await page.press("Enter", "Enter", 13);
  await until(
    "the channel's pane",
    `[...document.querySelectorAll("h1")].some((h) => h.textContent === "#memes")`,
  );
  expect(await page.evaluate(`document.querySelector(".m2-crumb").textContent`)).toBe("Gatos#memes");

  // The service tells the client about a conversation with three unread messages.
  const conversation = {
    id: "dm-bia",
    other: { id: "u-bia", name: "Bia" },
    lastMessage: null,
    unread: 3,
    updatedAt: Date.now(),
  };
  const injected = await service.call("POST", "/test/inject", {
    userId: anaId,
    frame: { t: "dm:channel", d: { channel: conversation } },
  });
  expect(injected.status).toBe(200);
  await until("the count in the title", `document.title === "(3) Murvela"`);
});
