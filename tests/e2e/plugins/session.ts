// Test-only: the desktop services the plugins talk to, private to one test file: a D-Bus session bus with an
// unlocked gnome-keyring and a fake notification server, and a fake system opener that records its arguments.

import { execFile, spawn } from "node:child_process";
import { chmod, mkdir, readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import type { Display } from "../lib/display.ts";
import { startFakeNotifications, type Notice } from "../lib/fake-notifications.ts";

const run = promisify(execFile);

export interface DesktopSession {
  /** The display's environment plus the bus address and the fake opener first in PATH. */
  env: NodeJS.ProcessEnv;
  /** Arguments xdg-open was started with, one call per line. */
  openedUrls(): Promise<string[]>;
  /** Whether an xdg-open that was started has not ended yet. */
  openerRunning(): Promise<boolean>;
  /** Notifications the server received. */
  notifications(): Promise<Notice[]>;
  /** The user clicks a notification. */
  clickNotification(id: number): Promise<void>;
  stop(): Promise<void>;
}

export async function startDesktopSession(display: Display): Promise<DesktopSession> {
  const folder = join(display.home, "session");
  const bin = join(folder, "bin");
  await mkdir(bin, { recursive: true });
  const openerLog = join(folder, "opened.txt");
  const notificationLog = join(folder, "notifications.jsonl");
  await writeFile(openerLog, "");
  await writeFile(join(bin, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$*" >> '${openerLog}'\n`);
  await chmod(join(bin, "xdg-open"), 0o755);

  const { stdout } = await run("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1"], {
    env: display.env,
  });
  const [address, pid] = stdout.trim().split("\n");
  const env: NodeJS.ProcessEnv = {
    ...display.env,
    DBUS_SESSION_BUS_ADDRESS: address,
    PATH: `${bin}:${display.env.PATH ?? ""}`,
  };
  const keyring = spawn("gnome-keyring-daemon", ["--unlock", "--components=secrets"], {
    env,
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin?.end("test");
  await new Promise((resolve) => keyring.once("exit", resolve)); // it forks into the background
  const notifier = await startFakeNotifications(env, notificationLog);

  return {
    env,
    async openedUrls() {
      return (await readFile(openerLog, "utf8")).split("\n").filter(Boolean);
    },
    async openerRunning() {
      // pgrep answers 1 when nothing matches
      return run("pgrep", ["-f", join(bin, "xdg-open")]).then(
        () => true,
        () => false,
      );
    },
    notifications: () => notifier.shown(),
    clickNotification: (id) => notifier.click(id),
    async stop() {
      await notifier.stop();
      // The keyring daemon leaves with the bus.
      try {
        process.kill(Number(pid), "SIGTERM");
      } catch {
        // already gone
      }
    },
  };
}
