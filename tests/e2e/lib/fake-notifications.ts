// Test-only: the fake notification server on a session bus. It writes each notice it gets to a file, one JSON line
// each, and clicks one when the test asks, as a user clicking it on the desktop would.
import { execFile, spawn } from "node:child_process";
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import { promisify } from "node:util";
import { stopProcess } from "./display.ts";
import { buildDir } from "./paths.ts";

const run = promisify(execFile);

export interface Notice {
  id: number;
  app: string;
  summary: string;
  body: string;
}

export interface FakeNotifications {
  /** Notices the server received, oldest first. */
  shown(): Promise<Notice[]>;
  /** The user clicks a notice. */
  click(id: number): Promise<void>;
  stop(): Promise<void>;
}

/** Starts the server on the bus of `env`, its notices written to `log`, and waits until it holds its name. */
export async function startFakeNotifications(
  env: NodeJS.ProcessEnv,
  log: string,
): Promise<FakeNotifications> {
  await writeFile(log, "");
  const server = spawn(join(buildDir, "murvela_fake_notification_server"), [log], {
    env,
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    server.stdout?.once("data", () => resolve());
    server.once("exit", (code) => reject(new Error(`the notification server exited with ${code}`)));
  });
  return {
    async shown() {
      return (await readFile(log, "utf8"))
        .split("\n")
        .filter(Boolean)
        .map((line) => JSON.parse(line) as Notice);
    },
    async click(id) {
      await run(
        "gdbus",
        [
          "call",
          "--session",
          "--dest",
          "org.freedesktop.Notifications",
          "--object-path",
          "/test",
          "--method",
          "org.murvela.FakeNotifications.Click",
          String(id),
        ],
        { env },
      );
    },
    stop: () => stopProcess(server),
  };
}
