// The voice engine's test page (web/voice/e2e) in chromium, served by request interception, with two probes
// installed before any script of the page: what the page plays out through web audio, and every oscillator note.
import { mkdtempSync, rmSync } from "node:fs";
import { readFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import type { Browser, Page } from "playwright-core";
import { buildFrontEnd } from "./front-end-build.ts";
import { kPageOrigin } from "./media-page.ts";
import { kMediaUrl, MediaStack } from "./media-stack.ts";
import type { NetworkNamespace } from "./netns.ts";
import { repoRoot } from "./paths.ts";
import { kPageLoadMs } from "./ports.ts";

/** Builds the page; the service addresses are never called, tokens come from the test. */
export function buildVoicePage(outDir: string): Promise<void> {
  return buildFrontEnd({
    outDir,
    apiBase: "http://127.0.0.1:9",
    gatewayUrl: "ws://127.0.0.1:9/gateway",
    root: join(repoRoot, "web/voice/e2e"),
  });
}

export const kAudioProbe = `
(() => {
  const taps = [];
  const started = [];
  const proto = BaseAudioContext.prototype;
  const destination = Object.getOwnPropertyDescriptor(proto, "destination").get;
  // Every context's output passes a gain node with an analyser beside it.
  Object.defineProperty(proto, "destination", {
    configurable: true,
    get() {
      if (!this.__tap) {
        const tap = new GainNode(this);
        tap.connect(destination.call(this));
        const analyser = new AnalyserNode(this, { fftSize: 2048 });
        tap.connect(analyser);
        this.__tap = tap;
        taps.push(analyser);
      }
      return this.__tap;
    },
  });
  const start = OscillatorNode.prototype.start;
  OscillatorNode.prototype.start = function (when) {
    started.push({ freq: this.frequency.value, type: this.type });
    return start.call(this, when);
  };
  window.audioOut = {
    started,
    /** The loudest context's output now, as a root mean square. */
    level() {
      let loudest = 0;
      for (const analyser of taps) {
        const samples = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(samples);
        let sum = 0;
        for (const s of samples) sum += s * s;
        loudest = Math.max(loudest, Math.sqrt(sum / samples.length));
      }
      return loudest;
    },
  };
})();
`;

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
};

/**
 * A new page of its own browser context that serves the built `outDir` at the page origin, with the audio probes
 * and any other script installed before the page's own; nothing is loaded yet.
 */
export async function newServedPage(
  browser: Browser,
  outDir: string,
  initScript = "",
): Promise<Page> {
  const context = await browser.newContext();
  context.setDefaultNavigationTimeout(kPageLoadMs);
  await context.grantPermissions(["microphone", "camera"], {
    origin: kPageOrigin,
  });
  await context.addInitScript(kAudioProbe + initScript);
  await context.route(`${kPageOrigin}/**`, async (route) => {
    const path = normalize(new URL(route.request().url()).pathname);
    const file = join(
      outDir,
      path === "/" || path.includes("..") ? "index.html" : path,
    );
    try {
      const body = await readFile(file);
      await route.fulfill({
        contentType: contentTypes[extname(file)] ?? "application/octet-stream",
        body,
      });
    } catch {
      await route.fulfill({ status: 404, body: "" });
    }
  });
  return context.newPage();
}

/** A new page of its own browser context with the engine ready as `window.voiceTest`. */
export async function openVoicePage(
  browser: Browser,
  outDir: string,
): Promise<Page> {
  const page = await newServedPage(browser, outDir);
  await page.goto(`${kPageOrigin}/`);
  await page.waitForFunction(() => "voiceTest" in window);
  return page;
}

export interface EnginePages {
  stack: MediaStack;
  ana: Page;
  bia: Page;
  /** Another page of the same kind. */
  open(): Promise<Page>;
  stop(): Promise<void>;
}

/** A media stack of its own (no service), the page built, and two pages of it with the engine ready. */
export async function startEnginePages(): Promise<EnginePages> {
  const outDir = mkdtempSync(join(tmpdir(), "murvela-voice-page-"));
  let stack: MediaStack | undefined;
  const stop = async () => {
    await stack?.stop();
    rmSync(outDir, { recursive: true, force: true });
  };
  try {
    stack = await MediaStack.start();
    await buildVoicePage(outDir);
    const browser = await stack.browser();
    const open = () => openVoicePage(browser, outDir);
    return { stack, ana: await open(), bia: await open(), open, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

/**
 * Worklet scripts are fetched past the page's request interception, so for pages that load the microphone chain
 * the built files are also served for real at the page origin, inside the namespace where chromium runs.
 */
export async function serveInNamespace(
  ns: NetworkNamespace,
  outDir: string,
): Promise<void> {
  const port = Number(new URL(kPageOrigin).port);
  const script = `
    const http = require("node:http");
    const fs = require("node:fs");
    const path = require("node:path");
    const root = ${JSON.stringify(outDir)};
    const types = ${JSON.stringify(contentTypes)};
    http.createServer((req, res) => {
      const file = path.join(root, path.normalize(new URL(req.url, "http://x").pathname));
      if (!file.startsWith(root)) return res.writeHead(404).end();
      fs.readFile(file, (error, body) => {
        if (error) return res.writeHead(404).end();
        res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" }).end(body);
      });
    }).listen(${port}, "127.0.0.1", () => console.log("serving"));
  `;
  const child = ns.spawn(process.execPath, ["-e", script], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  await new Promise<void>((resolve, reject) => {
    child.once("exit", (code) =>
      reject(new Error(`page server exited with ${code}`)),
    );
    child.stdout!.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("serving")) resolve();
    });
  });
}

/** Calls one of the page engine's operations by name, with its result. */
export function callEngine<T = unknown>(
  page: Page,
  call: string,
  ...args: unknown[]
): Promise<T> {
  return page.evaluate(
    ([c, a]) =>
      (window as any).voiceTest.engine[c as string](...(a as unknown[])),
    [call, args] as const,
  ) as Promise<T>;
}

/** Hands the page a room token of the stack's and joins that room. */
export async function enterVoiceRoom(
  stack: MediaStack,
  page: Page,
  identity: string,
  room = "sala",
): Promise<void> {
  const token = stack.token(identity, room);
  await page.evaluate(
    ([roomId, livekitUrl, t]) =>
      (window as any).voiceTest.setToken(roomId, { livekitUrl, token: t }),
    [room, kMediaUrl, token] as const,
  );
  await callEngine(page, "join", room);
}
