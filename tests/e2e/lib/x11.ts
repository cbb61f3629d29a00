import { execFile } from "node:child_process";
import { promisify } from "node:util";
import type { Display } from "./display.ts";

const run = promisify(execFile);

/** The ids of the visible top-level windows whose title is exactly `title`. */
export async function visibleWindows(display: Display, title: string): Promise<string[]> {
  try {
    const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], {
      env: display.env,
    });
    return stdout.split("\n").filter(Boolean);
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
}

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export async function windowGeometry(display: Display, id: string): Promise<Geometry> {
  const { stdout } = await run("xwininfo", ["-id", id], { env: display.env });
  const field = (name: string) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(stdout)?.[1]);
  return {
    x: field("Absolute upper-left X"),
    y: field("Absolute upper-left Y"),
    width: field("Width"),
    height: field("Height"),
  };
}

/** One property of a window as xprop prints it. */
export async function windowProperty(display: Display, id: string, property: string): Promise<string> {
  const { stdout } = await run("xprop", ["-id", id, property], { env: display.env });
  return stdout.trim();
}

/** Asks the window manager to close a window, as the user does with Alt+F4. */
export async function closeWindow(display: Display, id: string): Promise<void> {
  await run("xdotool", ["windowactivate", "--sync", id, "key", "--clearmodifiers", "alt+F4"], {
    env: display.env,
  });
}
