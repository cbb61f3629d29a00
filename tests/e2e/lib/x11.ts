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

/** The ids of the top-level windows, mapped or not, whose title is exactly `title`. */
export async function allWindows(display: Display, title: string): Promise<string[]> {
  const out = await xdotool(display, "search", "--all", "--name", `^${title}$`).catch(() => "");
  return out.split("\n").filter(Boolean);
}

/** The atoms of a window's _NET_WM_STATE. */
export async function netWmState(display: Display, id: string): Promise<string[]> {
  const line = await windowProperty(display, id, "_NET_WM_STATE");
  return line.includes("=")
    ? line
        .split("=")[1]
        .split(",")
        .map((atom) => atom.trim())
    : [];
}

/** Runs xdotool on the display and returns what it printed. */
export async function xdotool(display: Display, ...args: string[]): Promise<string> {
  const { stdout } = await run("xdotool", args, { env: display.env });
  return stdout;
}

/** Whether the window is mapped and can be seen (its map state is IsViewable). */
export async function isViewable(display: Display, id: string): Promise<boolean> {
  const { stdout } = await run("xwininfo", ["-id", id], { env: display.env });
  return /Map State: IsViewable/.test(stdout);
}

/** The window manager's stacking order of its windows, bottom first; undefined when no manager keeps one. */
export async function managerStacking(display: Display): Promise<number[] | undefined> {
  const { stdout } = await run("xprop", ["-root", "_NET_CLIENT_LIST_STACKING"], { env: display.env });
  if (!stdout.includes("#")) return undefined;
  return stdout
    .split("#")[1]
    .split(",")
    .map((id) => Number(id.trim()));
}

/**
 * Whether the window (decimal id) can be seen and, when a window manager keeps a list of its windows, is on it: a
 * share list reads that list when there is one.
 */
export async function isManagedAndViewable(display: Display, id: string): Promise<boolean> {
  const stacking = await managerStacking(display);
  const listed = stacking === undefined || stacking.includes(Number(id));
  return listed && (await isViewable(display, id));
}

/** Turns the mouse wheel over a window with Ctrl held, as a user zooming a browser does. */
export async function ctrlWheel(display: Display, id: string, clicks: number): Promise<void> {
  const wheel = Array.from({ length: clicks }, () => ["click", "4"]).flat();
  await run(
    "xdotool",
    [
      "windowactivate",
      "--sync",
      id,
      "mousemove",
      "--window",
      id,
      "600",
      "400",
      "keydown",
      "ctrl",
      ...wheel,
      "keyup",
      "ctrl",
    ],
    { env: display.env },
  );
}
