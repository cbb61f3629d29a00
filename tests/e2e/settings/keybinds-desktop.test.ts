// Shortcuts in the desktop program as a person records and uses them, with real key and mouse input on the X
// screen: Ana, in a voice room of the local media server inside a network namespace of the test's own, binds a key
// to muting and the mouse's back button to deafening, then uses each while another window has the focus.
import { execFileSync, spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { clickButton, signInOnDesktop, startQuietDesktopIn, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { MediaStack } from "../lib/media-stack.ts";
import { artifactsDir } from "../lib/paths.ts";
import { ana, bia } from "../lib/people.ts";
import { waitFor } from "../lib/ports.ts";
import { startPulse, type PrivatePulse } from "../lib/pulse.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

let stack: MediaStack;
let display: Display;
let pulse: PrivatePulse;
let program: DesktopProgram;
let page: CdpPage;
let other: ChildProcess | undefined;

const js = (value: unknown) => JSON.stringify(value);
const until = (what: string, expression: string) => page.until(what, expression, 90_000);
const row = (label: string) =>
  `[...document.querySelectorAll(".m2-screen div")].find((d) => d.firstElementChild?.firstElementChild?.textContent === ${js(label)})`;
const rowText = (label: string) => page.evaluate<string>(`${row(label)}?.innerText ?? ""`);
const anaTile = `document.querySelector('main [aria-label="Ana"]')`;

/** The program's own top-level window on the screen. */
async function programWindow(): Promise<string> {
  return waitFor("the program's window", async () => (await visibleWindows(display, "Murvela"))[0]);
}

async function focus(window: string): Promise<void> {
  await xdotool(display, "windowactivate", "--sync", window);
  await waitFor("the focus", async () => ((await xdotool(display, "getwindowfocus")).trim() === window ? true : undefined));
}

beforeAll(async () => {
  stack = await MediaStack.start({ service: true });
  const seeded = await stack.serviceRequest("POST", "/test/seed", {
    users: [ana, bia],
    servers: [{ name: "Gatos", owner: "ana", members: ["bia"], textChannels: ["geral"], voiceRooms: ["Sala"] }],
  });
  expect(seeded.status).toBe(200);
  display = await startDisplay();
  pulse = await startPulse();
  // Ana's microphone hears a steady tone, so she is speaking until muted.
  execFileSync("pactl", ["load-module", "module-sine-source", "source_name=murvela_mic", "frequency=440"], {
    env: { ...process.env, ...pulse.env },
  });
  execFileSync("pactl", ["set-default-source", "murvela_mic"], { env: { ...process.env, ...pulse.env } });
  ({ program, page } = await startQuietDesktopIn(stack.ns, display, pulse.env));
  mkdirSync(artifactsDir, { recursive: true });
}, 240_000);

afterAll(async () => {
  page?.close();
  if (other) await stopProcess(other);
  await program?.stop();
  await pulse?.stop();
  await display?.stop();
  await stack?.stop();
});

it("records a key and the back mouse button, and each works over another window in a call", async () => {
  await signInOnDesktop(page, ana);
  await clickButton(page, "Sala");
  await until("Ana speaking in the room", `!!${anaTile}?.querySelector(".ring-accent")`);

  await clickButton(page, "Configurações", ".m2-user-strip");
  await clickButton(page, "Atalhos", 'nav[aria-label="Configurações"]');
  const main = await programWindow();
  await focus(main);

  // A key from the keyboard binds muting.
  await page.evaluate(`${row("Mutar/desmutar microfone")}.querySelector("button").click()`);
  await until("the recorder", `document.body.innerText.includes("Pressione tecla ou mouse… (Esc cancela)")`);
  await xdotool(display, "key", "F8");
  await waitFor("F8 bound", async () => ((await rowText("Mutar/desmutar microfone")).includes("F8") ? true : undefined));

  // Escape ends a recording without binding it and leaves the settings open.
  await page.evaluate(`${row("Ensurdecer (mutar áudio)")}.querySelector("button").click()`);
  await until("the recorder", `document.body.innerText.includes("Pressione tecla ou mouse… (Esc cancela)")`);
  await xdotool(display, "key", "Escape");
  await until("the recorder gone", `!document.body.innerText.includes("Pressione tecla ou mouse…")`);
  expect(await rowText("Ensurdecer (mutar áudio)")).toContain("—");
  expect(await page.evaluate(`!!document.querySelector('nav[aria-label="Configurações"]')`)).toBe(true);

  // The mouse's back button over the program binds deafening.
  await page.evaluate(`${row("Ensurdecer (mutar áudio)")}.querySelector("button").click()`);
  await until("the recorder", `document.body.innerText.includes("Pressione tecla ou mouse… (Esc cancela)")`);
  await xdotool(display, "mousemove", "--window", main, "200", "200");
  await xdotool(display, "click", "8");
  await waitFor("Mouse 4 bound", async () => ((await rowText("Ensurdecer (mutar áudio)")).includes("Mouse 4") ? true : undefined));
  writeFileSync(join(artifactsDir, "settings-keybinds-desktop.png"), await page.screenshot());
  await clickButton(page, "Fechar (Esc)");
  // Neither recording changed the call.
  expect(await page.evaluate(`!!document.querySelector('.m2-user-strip button[aria-label="Mutar"]')`)).toBe(true);
  expect(await page.evaluate(`!!document.querySelector('.m2-user-strip button[aria-label="Ensurdecer"]')`)).toBe(true);

  // Another application has the focus; the key and the button still reach the call.
  other = spawn("xev", ["-name", "outra-janela", "-geometry", "300x300+50+50"], { env: display.env, stdio: "ignore" });
  const otherWindow = await waitFor("the other window", async () => (await visibleWindows(display, "outra-janela"))[0]);
  await focus(otherWindow);

  await xdotool(display, "key", "F8");
  await until("muted", `!!document.querySelector('.m2-user-strip button[aria-label="Desmutar"]')`);
  await until("Ana's tile muted and silent", `!!${anaTile}?.querySelector('[aria-label="Mudo"]') && !${anaTile}.querySelector(".ring-accent")`);

  await xdotool(display, "mousemove", "--window", otherWindow, "100", "100");
  await xdotool(display, "click", "8");
  await until("deafened", `!!document.querySelector('.m2-user-strip button[aria-label="Voltar a ouvir"]')`);
  await until("Ana's tile deafened", `!!${anaTile}?.querySelector('[aria-label="Ensurdecido"]')`);
  writeFileSync(join(artifactsDir, "settings-keybinds-in-call.png"), await page.screenshot());

  // The button again gives back both the sound and the microphone.
  await xdotool(display, "click", "8");
  await until(
    "speaking again",
    `!!document.querySelector('.m2-user-strip button[aria-label="Ensurdecer"]') && !!document.querySelector('.m2-user-strip button[aria-label="Mutar"]') && !!${anaTile}?.querySelector(".ring-accent")`,
  );
  expect((await xdotool(display, "getwindowfocus")).trim()).toBe(otherWindow);
}, 300_000);
