// The whole app in chromium against a media stack with its local service: seeded people and servers, the page built
// against the stack's service, people signed in with the login form, and the service's record of voice states.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { buildFrontEnd } from "./front-end-build.ts";
import { kPageOrigin } from "./media-page.ts";
import { kServicePort, MediaStack } from "./media-stack.ts";
import { kPageLoadMs } from "./ports.ts";
import { newServedPage, serveInNamespace } from "./voice-page.ts";

export interface VoiceState {
  userId: string;
  roomId: string | null;
  muted: boolean;
  deafened: boolean;
}

export interface Person {
  email: string;
  password: string;
  username: string;
  name: string;
}

export interface MediaApp {
  stack: MediaStack;
  browser: Browser;
  outDir: string;
  /** The seeded users' ids by username, and the seeded servers' ids in order. */
  ids: Record<string, string>;
  serverIds: string[];
  voiceStates(): Promise<VoiceState[]>;
  /** A page of its own context, signed in and on the first server's "geral". */
  signIn(person: Person, setup: string, viewport?: { width: number; height: number }): Promise<Page>;
  stop(): Promise<void>;
}

/**
 * Starts the stack with its service, seeds it, and builds the page against it. With `serve`, the built files are
 * also served for real inside the namespace (for the microphone test's worklet).
 */
export async function startMediaApp(
  name: string,
  seed: { users: Person[]; servers: unknown[] },
  options: { serve?: boolean } = {},
): Promise<MediaApp> {
  const outDir = mkdtempSync(join(tmpdir(), `murvela-${name}-`));
  let stack: MediaStack | undefined;
  let body: { users: { id: string; username: string }[]; servers: { id: string }[] };
  let browser: Browser;
  try {
    stack = await MediaStack.start({ service: true });
    const seeded = await stack.serviceRequest("POST", "/test/seed", seed);
    if (seeded.status !== 200) throw new Error(`seeding failed: ${seeded.status} ${seeded.text}`);
    body = JSON.parse(seeded.text) as typeof body;
    await buildFrontEnd({
      outDir,
      apiBase: `http://127.0.0.1:${kServicePort}`,
      gatewayUrl: `ws://127.0.0.1:${kServicePort}/gateway`,
    });
    if (options.serve) await serveInNamespace(stack.ns, outDir);
    browser = await stack.browser();
  } catch (error) {
    await stack?.stop();
    rmSync(outDir, { recursive: true, force: true });
    throw error;
  }
  const started = stack;
  return {
    stack: started,
    browser,
    outDir,
    ids: Object.fromEntries(body.users.map((u) => [u.username, u.id])),
    serverIds: body.servers.map((s) => s.id),
    async voiceStates() {
      const reply = await started.serviceRequest("GET", "/test/voice");
      return (JSON.parse(reply.text) as { states: VoiceState[] }).states;
    },
    async signIn(person, setup, viewport) {
      const page = await newServedPage(browser, outDir, setup);
      page.on("console", (m) => {
        // The client's first try of the newer signalling path is expected to fail; anything else may explain a failure.
        if (m.type() === "error" && !m.text().includes("rtc/v1") && !m.text().includes("404"))
          console.error(`[${person.username}] ${m.text().slice(0, 300)}`);
      });
      if (viewport) await page.setViewportSize(viewport);
      await page.goto(`${kPageOrigin}/`);
      // The app's first paint after the load, which a starved machine can take long for.
      await page.getByPlaceholder("E-mail").fill(person.email, { timeout: kPageLoadMs });
      await page.getByPlaceholder("Senha").fill(person.password);
      await page.getByRole("button", { name: "Entrar", exact: true }).click();
      await page.getByRole("textbox", { name: "Mensagem para #geral" }).waitFor({ timeout: 90_000 });
      return page;
    },
    async stop() {
      await started.stop();
      rmSync(outDir, { recursive: true, force: true });
    },
  };
}
