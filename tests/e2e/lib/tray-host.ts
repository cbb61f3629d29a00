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
  /** The bus name of the tray icon that registered last. */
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
  const item = () =>
    waitFor("a tray icon on the bus", async () => [...output.matchAll(/^item (\S+)$/gm)].at(-1)?.[1]);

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
  /** Opens the icon's menu with a right click and clicks its item at `position` (from 1) of `count` items. */
  clickMenuItem(position: number, count: number): Promise<void>;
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
  type Rect = { x: number; y: number; width: number; height: number };
  const iconRect = () =>
    waitFor("an icon in the tray", async (): Promise<Rect | undefined> => {
      const { stdout } = await run("xwininfo", ["-tree", "-id", panel], { env: displayEnv });
      // A docked icon is a named window: "name": (class)  WxH+x+y  +X+Y
      const icon = /"[^"]*": \([^)]*\)\s+(\d+)x(\d+)[+-]\d+[+-]\d+\s+\+(-?\d+)\+(-?\d+)/.exec(stdout);
      if (!icon) return undefined;
      const [width, height, x, y] = icon.slice(1).map(Number);
      return { x, y, width, height };
    });
  const centre = (r: Rect) => ({ x: r.x + Math.floor(r.width / 2), y: r.y + Math.floor(r.height / 2) });
  const windowRect = async (id: string): Promise<Rect> => {
    const geometry = await xdo("getwindowgeometry", "--shell", id);
    const [x, y, width, height] = ["X", "Y", "WIDTH", "HEIGHT"].map((key) =>
      Number(new RegExp(`^${key}=(-?\\d+)$`, "m").exec(geometry)?.[1]),
    );
    return { x, y, width, height };
  };
  return {
    iconCentre: async () => centre(await iconRect()),
    async clickMenuItem(position, count) {
      const icon = await iconRect();
      const { x, y } = centre(icon);
      await xdo("mousemove", String(x), String(y), "click", "3");
      // The menu opens where the pointer is: the program's window there that is not the docked icon.
      const menu = await waitFor("the tray menu", async () => {
        const ids = (await xdo("search", "--onlyvisible", "--class", "murvela").catch(() => "")).split("\n");
        for (const id of ids.filter(Boolean)) {
          const r = await windowRect(id);
          const docked =
            r.x === icon.x && r.y === icon.y && r.width === icon.width && r.height === icon.height;
          if (!docked && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return r;
        }
        return undefined;
      });
      const itemY = menu.y + Math.floor((menu.height * (2 * position - 1)) / (2 * count));
      await xdo("mousemove", String(menu.x + Math.floor(menu.width / 2)), String(itemY), "click", "1");
    },
    async stop() {
      if (tray.exitCode !== null) return;
      await new Promise<void>((resolve) => {
        tray.once("exit", () => resolve());
        tray.kill("SIGTERM");
      });
    },
  };
}
