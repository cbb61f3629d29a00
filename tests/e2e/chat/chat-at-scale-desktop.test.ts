// A message's menu at 125 % in the desktop program, right-clicked with real input: it opens under the pointer. The
// desktop engine reports element boxes in the page's own units where newer engines give window pixels, and
// pointer events in window pixels in both.
import { afterAll, beforeAll, expect, it } from "vitest";
import { holdBuiltPortForSuite } from "../lib/built-service.ts";
import type { CdpPage } from "../lib/cdp.ts";
import { signInOnDesktop } from "../lib/desktop.ts";
import { ana } from "../lib/people.ts";
import { startSeededDesktop, type SeededDesktop } from "../lib/seeded-desktop.ts";

let desktop: SeededDesktop;
let page: CdpPage;
const kScale = 1.25;
const js = (value: unknown) => JSON.stringify(value);
const composer = 'textarea[aria-label="Mensagem para #geral"]';

holdBuiltPortForSuite();

// The teardown waits for the setup, even one that timed out, so nothing it went on to start outlives the suite.
let setup: Promise<void> | undefined;

beforeAll(() => {
  setup = (async () => {
    desktop = await startSeededDesktop({ users: [ana], servers: [{ name: "Gatos", owner: "ana" }] });
    page = desktop.page;
  })();
  return setup;
}, 180_000);

afterAll(async () => {
  await setup?.catch(() => {});
  await desktop?.stop();
}, 300_000);

it("opens a message's menu under the pointer at 125 %", async () => {
  await page.evaluate(`localStorage.setItem("dravo.uiScale", ${js(String(kScale))})`);
  await page.reload();
  // A second try finds the account still signed in.
  const signIn = `document.querySelector('input[placeholder="E-mail"]')`;
  await page.until(
    "the sign-in screen or the chat",
    `!!${signIn} || !!document.querySelector(${js(composer)})`,
    60_000,
  );
  if (await page.evaluate<boolean>(`!!${signIn}`)) await signInOnDesktop(page, ana);
  await page.until("the chat", `!!document.querySelector(${js(composer)})`, 60_000);
  expect(await page.evaluate<string>("document.documentElement.style.zoom")).toBe(String(kScale));
  await page.evaluate(`document.querySelector(${js(composer)}).focus()`);
  await page.insertText("miau no zoom");
  await page.press("Enter", "Enter", 13);
  const message = `[...document.querySelectorAll("[id^=msg-]")].find((m) => m.innerText.includes("miau no zoom"))`;
  await page.until("the message", `!!${message}`);

  // The window point of a spot inside the message; this engine's boxes are in the page's units.
  const at = await page.evaluate<{ x: number; y: number }>(`(() => {
    const r = ${message}.getBoundingClientRect();
    return { x: Math.round((r.left + 60) * ${kScale}), y: Math.round((r.top + r.height / 2) * ${kScale}) };
  })()`);
  await page.click(at.x, at.y, "right");
  const menu = `document.querySelector('[role="menu"]')`;
  // measured once its opening animation, which scales it, has run
  await page.until(
    "the menu, settled",
    `!!${menu} && ${menu}.getAnimations().every((a) => a.playState === "finished")`,
  );
  const box = await page.evaluate<{ left: number; top: number; lowest: number }>(`(() => {
    const r = document.querySelector('[role="menu"]').getBoundingClientRect();
    return { left: r.left, top: r.top, lowest: innerHeight / ${kScale} - r.height - 8 };
  })()`);
  expect(Math.abs(box.left - at.x / kScale)).toBeLessThanOrEqual(2);
  // at the pointer's height, or pushed up just enough to keep its bottom 8 px inside the window
  expect(Math.abs(box.top - Math.min(at.y / kScale, box.lowest))).toBeLessThanOrEqual(2);
});
