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
  stop(): Promise<void>;
}

export async function startPulse(): Promise<PrivatePulse> {
  const dir = mkdtempSync(join(tmpdir(), "murvela-pulse-"));
  const socket = join(dir, "native");
  const home = { HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir, PULSE_STATE_PATH: dir };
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
    { env: { ...process.env, ...home }, stdio: "ignore" },
  );
  await waitFor("pulseaudio to listen", async () => existsSync(socket) || undefined);
  return {
    env: { PULSE_SERVER: `unix:${socket}` },
    async playing() {
      const env = { ...process.env, PULSE_SERVER: `unix:${socket}` };
      const streams = () =>
        execFileSync("pactl", ["list", "short", "sink-inputs"], { env, encoding: "utf8" });
      await waitFor("a sound stream on pulseaudio", async () => streams().trim() !== "" || undefined);
    },
    async stop() {
      await stopProcess(server);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
