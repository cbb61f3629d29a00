// The stored keybinds in the desktop program: a bound key and the back mouse button toggle the microphone while
// another window has the focus. The toggles are heard: the page's mute and unmute notes are recorded.
import { spawn, type ChildProcess } from "node:child_process";
import { afterAll, beforeAll, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { invoke, pageOfWindow } from "../lib/host-pages.ts";
import { waitFor } from "../lib/ports.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

let display: Display;
let program: DesktopProgram;
let main: CdpPage;
let other: ChildProcess;
let otherId: string;

const kMute = 330;
const kUnmute = 520;

const muteKey = {
  type: "key",
  accelerator: "CommandOrControl+Shift+KeyM",
  label: "Ctrl + Shift + M",
  key: "M",
  code: "KeyM",
  ctrl: true,
  alt: false,
  shift: true,
};
const backButton = { type: "mouse", button: 3, label: "Mouse 4" };

// Every oscillator the page starts, by frequency; the sounds' context is made at the first sound, after this.
const kNotes = `(() => {
  if (!globalThis.__notes) {
    globalThis.__notes = [];
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function (when) {
      globalThis.__notes.push(Math.round(this.frequency.value));
      return start.call(this, when);
    };
  }
  return true;
})()`;
const notes = () => main.evaluate<number[]>("globalThis.__notes");

/** Stores the binding and starts the page again, so the boot registers it. */
async function bindMute(bind: object): Promise<void> {
  await main.evaluate(
    `localStorage.setItem("dravo.keybinds", ${JSON.stringify(JSON.stringify({ toggleMute: bind }))})`,
  );
  await main.evaluate("location.reload(), true");
  main.close();
  main = await pageOfWindow(program, "main");
  await waitFor("the page to boot again", async () =>
    (await main.evaluate<string>("document.readyState")) === "complete" ? true : undefined,
  );
  await main.evaluate(kNotes);
}

async function focusOther(): Promise<void> {
  await xdotool(display, "windowactivate", "--sync", otherId);
  expect((await xdotool(display, "getwindowfocus")).trim()).toBe(otherId);
}

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
  main = await pageOfWindow(program, "main");
  other = spawn("xev", ["-name", "outra-janela", "-geometry", "200x200+100+500", "-event", "button"], {
    env: display.env,
    stdio: "ignore",
  });
  otherId = await waitFor("the other window", async () => (await visibleWindows(display, "outra-janela"))[0]);
}, 120_000);

afterAll(async () => {
  main?.close();
  if (other) await stopProcess(other);
  await program?.stop();
  await display?.stop();
});

it("a bound key toggles mute while another window has the focus", async () => {
  await bindMute(muteKey);
  // The boot registers the shortcut with the shell; the presses come once it has.
  await waitFor("the shortcut to be registered", async () => {
    expect(program.output()).not.toMatch(/atalho global recusado/);
    const shortcut = muteKey.accelerator;
    return (await invoke<boolean>(main, "plugin:global-shortcut|is_registered", { shortcut })) || undefined;
  });
  expect(await pressOverOther()).toBe(true);
  expect(await pressOverOther()).toBe(true);
  expect(await notes()).toEqual([kMute, kUnmute]);
}, 120_000);

/** Presses the key with the other window focused, and says whether the page played a note for it. */
async function pressOverOther(): Promise<boolean> {
  const before = (await notes()).length;
  await focusOther();
  await xdotool(display, "key", "ctrl+shift+m");
  return waitFor("a note", async () => ((await notes()).length > before ? true : undefined)).catch(() => false);
}

it("the back mouse button bound to mute toggles it over another window", async () => {
  await bindMute(backButton);
  await focusOther();
  await waitFor(
    "the back button to toggle mute",
    async () => {
      await xdotool(display, "mousemove", "--window", otherId, "40", "40");
      await xdotool(display, "click", "8");
      return (await notes()).length > 0 || undefined;
    },
    30_000,
  );
  expect((await notes())[0]).toBe(kMute);
}, 120_000);
