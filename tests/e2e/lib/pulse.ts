// A headless PulseAudio server of a test's own, with a null sink: sound clients pointed at it play and are
// captured there, and nothing reaches the machine's own sound.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { stopProcess } from "./display.ts";
import { waitFor } from "./ports.ts";

export interface PrivatePulse {
  /** PULSE_SERVER for the clients. */
  env: NodeJS.ProcessEnv;
  /** Waits until some client plays on it. */
  playing(): Promise<void>;
  /** The streams played on it, with their clients' properties, or why they could not be listed. */
  streams(): string;
  stop(): Promise<void>;
}

export async function startPulse(): Promise<PrivatePulse> {
  const dir = mkdtempSync(join(tmpdir(), "murvela-pulse-"));
  const socket = join(dir, "native");
  // No D-Bus: a daemon that reaches the session bus claims one name on it, and a second test's daemon on the same
  // bus would exit at start.
  const noBus = `unix:path=${join(dir, "no-bus")}`;
  const home = {
    HOME: dir,
    XDG_RUNTIME_DIR: dir,
    PULSE_RUNTIME_PATH: dir,
    PULSE_STATE_PATH: dir,
    DBUS_SESSION_BUS_ADDRESS: noBus,
    DBUS_SYSTEM_BUS_ADDRESS: noBus,
  };
  const server = spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--realtime=no",
      "--high-priority=no",
      "-L",
      "module-null-sink sink_name=murvela_test rate=48000",
      "-L",
      `module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    ],
    { env: { ...process.env, ...home }, stdio: ["ignore", "ignore", "pipe"] },
  );
  let log = "";
  server.stderr!.on("data", (chunk) => (log += String(chunk)));
  const env = { ...process.env, PULSE_SERVER: `unix:${socket}` };
  await waitFor("pulseaudio to listen", async () => {
    if (server.exitCode !== null || server.signalCode !== null) throw new Error(`pulseaudio exited: ${log}`);
    if (!existsSync(socket)) return undefined;
    execFileSync("pactl", ["info"], { env, stdio: "ignore" });
    return true;
  });
  const list = (...what: string[]) => execFileSync("pactl", ["list", ...what], { env, encoding: "utf8" });
  return {
    env: { PULSE_SERVER: `unix:${socket}` },
    async playing() {
      await waitFor("a sound stream on pulseaudio", async () => list("short", "sink-inputs").trim() !== "" || undefined);
    },
    streams() {
      try {
        return list("sink-inputs") + list("short", "source-outputs") + list("short", "clients");
      } catch (error) {
        return String(error);
      }
    },
    async stop() {
      await stopProcess(server);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
