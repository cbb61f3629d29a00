import { spawn, type ChildProcess } from "node:child_process";
import { join } from "node:path";
import { CdpPage, listPages } from "./cdp.ts";
import type { Display } from "./display.ts";
import { markDesktopSuite } from "./desktop-slots.ts";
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
  let output = "";
  const command = launcher[0] ?? murvelaBinary;
  const args = launcher.length ? [...launcher.slice(1), murvelaBinary] : [];
  const child = spawn(command, args, {
    env: { ...display.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${debugPort}`, ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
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
    stop: () => stopProcess(child, kWaitMs),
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
): Promise<{ program: DesktopProgram; page: CdpPage }> {
  const program = await startDesktop(display, {}, [withKeyring]);
  const page = await program.page((url) => url.startsWith("murvela://app/"));
  await page.send("Page.enable");
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: kQuietStart });
  await page.send("Page.reload");
  return { program, page };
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
  await page.send("Page.reload");
  await page.until(`the ${style} style`, `document.documentElement.dataset.version === ${JSON.stringify(style)}`);
}

/** Waits for a member's row in the member list and marks it, so real input can find it by selector. */
export async function markMemberRow(page: CdpPage, name: string, mark: string): Promise<void> {
  const row = `[...document.querySelectorAll("aside button")].find((b) => b.textContent.includes(${JSON.stringify(name)}))`;
  await page.until(`${name} in the members`, `!!${row}`);
  await page.evaluate(`${row}.setAttribute("data-look", ${JSON.stringify(mark)})`);
}
