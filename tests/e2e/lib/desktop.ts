import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createConnection, createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { CdpPage, listPages } from "./cdp.ts";
import type { Display } from "./display.ts";
import { markDesktopSuite } from "./desktop-slots.ts";
import type { NetworkNamespace } from "./netns.ts";
import { stopProcess } from "./display.ts";
import { freePort, kFirstPageMs, kPageLoadMs, kWaitMs, waitFor } from "./ports.ts";
import { murvelaBinary, repoRoot } from "./paths.ts";
import { kQuietStart } from "./web-stack.ts";

// A file that can start the program holds a desktop slot while it runs.
markDesktopSuite();

export interface DesktopProgram {
  process: ChildProcess;
  debugPort: number;
  output(): string;
  /** Connects to the first page whose URL passes the filter. */
  page(filter?: (url: string) => boolean): Promise<CdpPage>;
  stop(): Promise<void>;
}

/**
 * Starts the desktop program on a display with remote debugging on a loopback port (test runs only). A launcher
 * is a command that ends by exec'ing the program, which it gets as its last argument.
 */
export async function startDesktop(
  display: Display,
  extraEnv: NodeJS.ProcessEnv = {},
  launcher: string[] = [],
): Promise<DesktopProgram> {
  const debugPort = await freePort();
  const command = launcher[0] ?? murvelaBinary;
  const args = launcher.length ? [...launcher.slice(1), murvelaBinary] : [];
  const child = spawn(command, args, {
    env: { ...display.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`, ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
  return programOf(child, debugPort);
}

/** The program as a test holds it: its output, its pages on the debugging port, and a clean quit. */
function programOf(child: ChildProcess, debugPort: number, afterStop = () => {}): DesktopProgram {
  let output = "";
  child.stdout?.on("data", (chunk) => (output += String(chunk)));
  child.stderr?.on("data", (chunk) => (output += String(chunk)));
  return {
    process: child,
    debugPort,
    output: () => output,
    async page(filter = () => true) {
      const target = await waitFor(
        "a page target",
        async () => {
          if (child.exitCode !== null) throw new Error(`murvela exited with ${child.exitCode}: ${output}`);
          return (await listPages(debugPort)).find((t) => filter(t.url));
        },
        kFirstPageMs,
      );
      return CdpPage.connect(target);
    },
    // A clean quit writes the web profile's storage out, which takes a while on a loaded machine.
    async stop() {
      await stopProcess(child, kWaitMs);
      afterStop();
    },
  };
}

/** A launcher that gives the program a keyring of its own. */
export const withKeyring = join(repoRoot, "tests/native/plugins/with-keyring");

/**
 * Starts the program with its own keyring and reloads its app page with the quiet start (no season, the style
 * chosen) run before the page's own scripts.
 */
export async function startQuietDesktop(
  display: Display,
  extraEnv: NodeJS.ProcessEnv = {},
): Promise<{ program: DesktopProgram; page: CdpPage }> {
  const program = await startDesktop(display, extraEnv, [withKeyring]);
  return { program, page: await quietAppPage(program) };
}

/** The program's app page, reloaded with the quiet start run before the page's own scripts. */
async function quietAppPage(program: DesktopProgram): Promise<CdpPage> {
  const page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: kQuietStart });
  await page.reload();
  return page;
}

/**
 * Starts the program with its own keyring inside a network namespace, where the local service and media server
 * run; its debugging port is on the namespace's loopback, which the test reaches through a bridge.
 */
export async function startQuietDesktopIn(
  ns: NetworkNamespace,
  display: Display,
  extraEnv: NodeJS.ProcessEnv = {},
): Promise<{ program: DesktopProgram; page: CdpPage }> {
  const debugPort = await freePort();
  const bridge = await ns.bridgeTo(debugPort);
  const forward = createServer((outside) => {
    const inside = createConnection(bridge);
    outside.pipe(inside).pipe(outside);
    outside.on("error", () => inside.destroy());
    inside.on("error", () => outside.destroy());
  });
  await new Promise<void>((resolve) => forward.listen(debugPort, "127.0.0.1", resolve));
  const child = ns.spawn(withKeyring, [murvelaBinary], {
    env: { ...display.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`, ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const program = programOf(child, debugPort, () => forward.close());
  return { program, page: await quietAppPage(program) };
}

/** Signs in from the program's sign-in screen with a person's e-mail and password. */
export async function signInOnDesktop(page: CdpPage, person: { email: string; password: string }): Promise<void> {
  await page.until("the sign-in screen", `!!document.querySelector('input[placeholder="E-mail"]')`, kPageLoadMs);
  await page.typeInto('input[placeholder="E-mail"]', person.email);
  await page.typeInto('input[placeholder="Senha"]', person.password);
  await page.evaluate(`[...document.querySelectorAll("button")].find((b) => b.textContent === "Entrar").click()`);
}

/** Reloads the program's page in one of the two styles and waits until the page wears it. */
export async function showInStyle(page: CdpPage, style: string): Promise<void> {
  await page.evaluate(`localStorage.setItem("dravo.uiVersion", ${JSON.stringify(style)})`);
  await page.reload();
  await page.until(`the ${style} style`, `document.documentElement.dataset.version === ${JSON.stringify(style)}`);
}

/** Waits for a member's row in the member list and marks it, so real input can find it by selector. */
export async function markMemberRow(page: CdpPage, name: string, mark: string): Promise<void> {
  const row = `[...document.querySelectorAll("aside button")].find((b) => b.textContent.includes(${JSON.stringify(name)}))`;
  await page.until(`${name} in the members`, `!!${row}`);
  await page.evaluate(`${row}.setAttribute("data-look", ${JSON.stringify(mark)})`);
}

const buttonWithText = (text: string, scope: string) =>
  `[...document.querySelectorAll(${JSON.stringify(`${scope} button`)})].find((b) => b.textContent.trim() === ${JSON.stringify(text)} || b.getAttribute("aria-label") === ${JSON.stringify(text)})`;

/** Waits for an enabled button by its text or accessible label (within a selector's scope) and clicks it. */
export async function clickButton(page: CdpPage, text: string, scope = "body"): Promise<void> {
  const button = buttonWithText(text, scope);
  await page.until(`the button ${text}`, `!!${button} && !${button}.disabled`);
  await page.evaluate(`${button}.click()`);
}

/**
 * Starts the program inside a network namespace, on the D-Bus session given in `env` (a tray host's) with a
 * keyring of its own in a fresh home. Its debugging port, on the namespace's loopback, is reached through the
 * namespace's bridge on the same port number here.
 */
export async function startDesktopInNamespace(
  display: Display,
  ns: NetworkNamespace,
  env: NodeJS.ProcessEnv,
): Promise<DesktopProgram> {
  const home = mkdtempSync(join(tmpdir(), "murvela-home-"));
  const runtime = join(home, "run");
  mkdirSync(runtime, { mode: 0o700 });
  const unlockKeyring =
    'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"';
  const program = await startDesktop(
    display,
    {
      ...env,
      HOME: home,
      XDG_RUNTIME_DIR: runtime,
      XDG_DATA_HOME: join(home, "data"),
      XDG_CONFIG_HOME: join(home, "config"),
    },
    ["nsenter", `--net=${ns.netPath}`, "--", "sh", "-c", unlockKeyring, "sh"],
  );
  const socketPath = await ns.bridgeTo(program.debugPort);
  const forward = createServer((outside) => {
    const inside = createConnection(socketPath);
    outside.pipe(inside).pipe(outside);
    outside.on("error", () => inside.destroy());
    inside.on("error", () => outside.destroy());
  });
  await new Promise<void>((resolve) =>
    forward.listen(program.debugPort, "127.0.0.1", resolve),
  );
  return {
    ...program,
    async stop() {
      await program.stop();
      forward.close();
      rmSync(home, { recursive: true, force: true });
    },
  };
}
