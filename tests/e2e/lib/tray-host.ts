import { execFile, spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { promisify } from "node:util";
import { buildDir } from "./paths.ts";
import { waitFor } from "./ports.ts";

const run = promisify(execFile);

/** A private session bus with a StatusNotifier host on it, and gdbus calls to the tray icon a program shows there. */
export interface TrayHost {
  /** Give this to the program under test. */
  env: { DBUS_SESSION_BUS_ADDRESS: string };
  /** The bus name of the first tray icon that registered. */
  item(): Promise<string>;
  tooltip(): Promise<string>;
  /** A left click, as the host reports it. */
  activate(): Promise<void>;
  /** A right click, as the host reports it. */
  contextMenu(): Promise<void>;
  /** The labels of the tray menu's items, in order. */
  menuLabels(): Promise<string[]>;
  clickMenuItem(label: string): Promise<void>;
  stop(): Promise<void>;
}

export async function startTrayHost(displayEnv: NodeJS.ProcessEnv): Promise<TrayHost> {
  const session: ChildProcess = spawn(
    "dbus-run-session",
    ["--", join(buildDir, "fake_status_notifier_watcher")],
    {
      env: displayEnv,
      stdio: ["ignore", "pipe", "pipe"],
    },
  );
  let output = "";
  session.stdout?.on("data", (chunk) => (output += String(chunk)));
  session.stderr?.on("data", () => {}); // the bus daemon's notices
  const address = await waitFor("the tray host's bus", async () => {
    if (session.exitCode !== null) throw new Error(`tray host exited with ${session.exitCode}`);
    return /^ready (\S+)$/m.exec(output)?.[1];
  });
  const env = { ...displayEnv, DBUS_SESSION_BUS_ADDRESS: address };
  const item = () => waitFor("a tray icon on the bus", async () => /^item (\S+)$/m.exec(output)?.[1]);

  async function call(path: string, method: string, ...args: string[]): Promise<string> {
    const { stdout } = await run(
      "gdbus",
      ["call", "--session", "--dest", await item(), "--object-path", path, "--method", method, "--", ...args],
      { env, maxBuffer: 64 * 1024 * 1024 },
    );
    return stdout;
  }
  async function menuLayout(): Promise<string> {
    const path = await call(
      "/StatusNotifierItem",
      "org.freedesktop.DBus.Properties.Get",
      "org.kde.StatusNotifierItem",
      "Menu",
    );
    const menu = /objectpath '([^']+)'/.exec(path)?.[1] ?? "/MenuBar";
    return call(menu, "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]").then(
      (layout) => `${menu}\n${layout}`,
    );
  }

  return {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
    item,
    async tooltip() {
      const reply = await call(
        "/StatusNotifierItem",
        "org.freedesktop.DBus.Properties.Get",
        "org.kde.StatusNotifierItem",
        "ToolTip",
      );
      // (icon name, icon images, title, text): the title is the tooltip.
      const title = /'((?:[^'\\]|\\.)*)', '(?:[^'\\]|\\.)*'\)>,\)\s*$/.exec(reply)?.[1];
      if (title === undefined) throw new Error(`unreadable tooltip: ${reply.slice(-200)}`);
      return title;
    },
    async activate() {
      await call("/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "0", "0");
    },
    async contextMenu() {
      await call("/StatusNotifierItem", "org.kde.StatusNotifierItem.ContextMenu", "0", "0");
    },
    async menuLabels() {
      const layout = await menuLayout();
      return [...layout.matchAll(/'label': <'([^']*)'>/g)].map((m) => m[1]);
    },
    async clickMenuItem(label) {
      const [menu, layout] = (await menuLayout()).split("\n");
      const id = [...layout.matchAll(/\((\d+), \{[^}]*'label': <'([^']*)'>/g)].find(
        (m) => m[2] === label,
      )?.[1];
      if (id === undefined) throw new Error(`no menu item "${label}" in ${layout}`);
      await call(menu, "com.canonical.dbusmenu.Event", id, "clicked", "<0>", "0");
    },
    async stop() {
      // Ending the watcher lets dbus-run-session take its bus daemon down with it.
      const watcher = await run("pgrep", [
        "-P",
        String(session.pid),
        "-f",
        "fake_status_notifier_watcher",
      ]).catch(() => null);
      for (const pid of watcher?.stdout.split("\n").filter(Boolean) ?? [])
        process.kill(Number(pid), "SIGTERM");
      if (session.exitCode === null) {
        await new Promise<void>((resolve) => {
          const timer = setTimeout(() => {
            session.kill("SIGKILL");
            resolve();
          }, 3000);
          session.once("exit", () => {
            clearTimeout(timer);
            resolve();
          });
        });
      }
    },
  };
}

/** An XEmbed tray (trayer) docked at the top right of a display: the other kind of tray a desktop may have. */
export interface XEmbedTray {
  /** Where on the screen the first icon docked in the tray sits: the middle of it. */
  iconCentre(): Promise<{ x: number; y: number }>;
  stop(): Promise<void>;
}

export async function startXEmbedTray(displayEnv: NodeJS.ProcessEnv): Promise<XEmbedTray> {
  const tray = spawn(
    "trayer",
    ["--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "100", "--height", "32"],
    { env: displayEnv, stdio: "ignore" },
  );
  const xdo = (...args: string[]) => run("xdotool", args, { env: displayEnv }).then((r) => r.stdout);
  const panel = await waitFor("the tray's panel", async () =>
    (await xdo("search", "--name", "^panel$").catch(() => "")).split("\n").find(Boolean),
  );
  return {
    iconCentre: () =>
      waitFor("an icon in the tray", async () => {
        const { stdout } = await run("xwininfo", ["-tree", "-id", panel], { env: displayEnv });
        // A docked icon is a named window: "name": (class)  WxH+x+y  +X+Y
        const icon = /"[^"]*": \([^)]*\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)/.exec(stdout);
        if (!icon) return undefined;
        const [width, height, x, y] = icon.slice(1).map(Number);
        return { x: x + Math.floor(width / 2), y: y + Math.floor(height / 2) };
      }),
    async stop() {
      if (tray.exitCode !== null) return;
      await new Promise<void>((resolve) => {
        tray.once("exit", () => resolve());
        tray.kill("SIGTERM");
      });
    },
  };
}
