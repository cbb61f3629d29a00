import { spawn, type ChildProcess } from "node:child_process";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { CdpPage } from "../lib/cdp.ts";
import { startDesktop, type DesktopProgram } from "../lib/desktop.ts";
import { startDisplay, stopProcess, type Display } from "../lib/display.ts";
import { eventsOf, invoke, listenTo, pageOfWindow } from "../lib/host-pages.ts";
import { waitFor } from "../lib/ports.ts";
import { visibleWindows, xdotool } from "../lib/x11.ts";

let display: Display;
let program: DesktopProgram;
let main: CdpPage;
// Another application with the focus; it prints the button presses it receives.
let other: ChildProcess;
let otherOutput = "";
let otherId: string;

const received = () => eventsOf<number>(main, "global-mouse-button");
// How many presses of the button the other window has received.
const pressesSeen = (button: number) =>
  otherOutput
    .split("\n\n")
    .filter((e) => e.trimStart().startsWith("ButtonPress") && e.includes(`button ${button},`)).length;

async function clickOverOther(button: number): Promise<void> {
  await xdotool(display, "mousemove", "--window", otherId, "40", "40");
  await xdotool(display, "click", String(button));
}

beforeAll(async () => {
  display = await startDisplay();
  program = await startDesktop(display);
  main = await pageOfWindow(program, "main");
  await listenTo(main, "global-mouse-button");
  other = spawn("xev", ["-name", "outra-janela", "-geometry", "200x200+100+500", "-event", "button"], {
    env: display.env,
    stdio: ["ignore", "pipe", "ignore"],
  });
  other.stdout?.on("data", (chunk) => (otherOutput += String(chunk)));
  otherId = await waitFor("the other window", async () => (await visibleWindows(display, "outra-janela"))[0]);
});
afterAll(async () => {
  main?.close();
  if (other) await stopProcess(other);
  await program?.stop();
  await display?.stop();
});

describe("global mouse hook", () => {
  it("while on, the back and forward buttons reach the page as 3 and 4 with another window focused", async () => {
    expect(await invoke(main, "set_mouse_hook", { on: true })).toBe(true);
    await xdotool(display, "windowactivate", "--sync", otherId);
    expect((await xdotool(display, "getwindowfocus")).trim()).toBe(otherId);
    await clickOverOther(8);
    await clickOverOther(9);
    await clickOverOther(1);
    await waitFor("two side buttons", async () => ((await received()).length >= 2 ? true : undefined));
    expect(await received()).toEqual([3, 4]);
    // The hook only watches: the focused application still gets its presses.
    await waitFor("the other window's presses", async () =>
      /button 9/.test(otherOutput) ? true : undefined,
    );
    expect(otherOutput).toMatch(/button 8/);
  });

  it("off, side buttons send nothing; on again, they do without a second installation", async () => {
    expect(await invoke(main, "set_mouse_hook", { on: false })).toBe(true);
    const [eights, nines] = [pressesSeen(8), pressesSeen(9)];
    await clickOverOther(8);
    await clickOverOther(9);
    // The server hands them to the hook's connection as it hands them to the focused window: once that window has
    // them, they are on the hook's way before it is enabled again.
    await waitFor("the other window's presses while off", async () =>
      pressesSeen(8) > eights && pressesSeen(9) > nines ? true : undefined,
    );
    expect(await invoke(main, "set_mouse_hook", { on: true })).toBe(true);
    await clickOverOther(9);
    await waitFor("the next side button", async () => ((await received()).length >= 3 ? true : undefined));
    expect(await received()).toEqual([3, 4, 4]);
    expect(program.output().match(/hook de mouse instalado/g)).toHaveLength(1);
  });
});
