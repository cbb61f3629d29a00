import { spawn, execFile, type ChildProcess } from "node:child_process";
import { mkdtemp, rm, mkdir } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";

const run = promisify(execFile);

export interface Display {
  /** Environment for programs on this display: DISPLAY, and HOME and XDG folders in a temp dir. */
  env: NodeJS.ProcessEnv;
  home: string;
  screenshot(file: string): Promise<void>;
  stop(): Promise<void>;
}

/** Asks a process to end, and kills it if it has not within `graceMs`. */
function stopProcess(child: ChildProcess, graceMs = 3000): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(() => child.kill("SIGKILL"), graceMs);
    child.once("exit", () => {
      clearTimeout(timer);
      resolve();
    });
    child.kill("SIGTERM");
  });
}

async function startXvfb(screen = "1920x1080"): Promise<{ xvfb: ChildProcess; display: string }> {
  // -displayfd picks a free display number and reports it once the server accepts clients.
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${screen}x24`, "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  const number = await new Promise<string>((resolve, reject) => {
    let text = "";
    const fd = xvfb.stdio[3] as NodeJS.ReadableStream;
    fd.on("data", (chunk) => {
      text += String(chunk);
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { xvfb, display: `:${number}` };
}

/** An Xvfb screen (1920x1080 unless given) with a window manager, and a private HOME, as the desktop tests need. */
export async function startDisplay(options: { windowManager?: boolean; screen?: string } = {}): Promise<Display> {
  const home = await mkdtemp(join(tmpdir(), "murvela-home-"));
  const runtime = join(home, "run");
  await mkdir(runtime, { mode: 0o700 });
  const { xvfb, display } = await startXvfb(options.screen);
  const env: NodeJS.ProcessEnv = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_CONFIG_HOME: join(home, ".config"),
    XDG_DATA_HOME: join(home, ".local", "share"),
    XDG_CACHE_HOME: join(home, ".cache"),
    XDG_STATE_HOME: join(home, ".local", "state"),
    // Chromium's sandbox refuses to start as root, which is how tests run here.
    ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: "1" } : {}),
  };
  const helpers: ChildProcess[] = [];
  if (options.windowManager ?? true) {
    helpers.push(spawn("openbox", ["--sm-disable"], { env, stdio: "ignore" }));
  }
  return {
    env,
    home,
    async screenshot(file) {
      await run("import", ["-window", "root", file], { env });
    },
    async stop() {
      for (const helper of helpers.reverse()) await stopProcess(helper);
      await stopProcess(xvfb);
      // Helper processes of the web engine can still be writing into HOME for a moment after they exit.
      await rm(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

export { stopProcess };
