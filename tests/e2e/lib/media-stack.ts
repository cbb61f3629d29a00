// The media server (and, when a test needs it, the local service) running inside a network namespace of the test's
// own, with chromium started in the same namespace.
import type { ChildProcess } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium, type Browser } from "playwright-core";
import WebSocket from "ws";
import { signRoomToken, type RoomTokenSettings } from "../../../service/src/voice/room-tokens.ts";
import { kChromiumArgs } from "./browser.ts";
import { kNamespaceAddress, NetworkNamespace, type Reply } from "./netns.ts";
import { repoRoot } from "./paths.ts";
import { descendants } from "./processes.ts";

export const kMediaPort = 7880;
export const kServicePort = 8787;
export const kMediaUrl = `ws://127.0.0.1:${kMediaPort}`;

/** A sine tone as a 16-bit mono WAV, for chromium's fake microphone. */
export function toneWav(path: string, hz = 440, seconds = 2, rate = 48000, amplitude = 12000): void {
  const samples = seconds * rate;
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write("RIFF", 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write("WAVEfmt ", 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write("data", 36);
  wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++)
    wav.writeInt16LE(Math.round(Math.sin((2 * Math.PI * hz * i) / rate) * amplitude), 44 + i * 2);
  writeFileSync(path, wav);
}

function waitForLine(child: ChildProcess, text: string, what: string): Promise<void> {
  return new Promise((resolve, reject) => {
    let output = "";
    child.once("exit", (code) => reject(new Error(`${what} exited with ${code}: ${output}`)));
    child.stdout!.on("data", (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes(text)) resolve();
    });
  });
}

export interface MediaStackOptions {
  /** Also run the local service in the namespace, signing tokens with the same key. */
  service?: boolean;
  /** Seconds without a ping before the media server drops a participant. */
  pingTimeoutS?: number;
  /** Environment for the media server besides what the stack sets. */
  env?: NodeJS.ProcessEnv;
}

/**
 * The token with its signature changed. The signature's first character is changed, as its last one carries bits
 * that decoding drops: a token changed there can still be valid.
 */
export function forgedToken(token: string): string {
  const at = token.lastIndexOf(".") + 1;
  return token.slice(0, at) + (token[at] === "A" ? "B" : "A") + token.slice(at + 1);
}

/** Ends a process and what it started, the innermost first, so that no parent is left to restart or outlive them. */
async function killOutright(child: ChildProcess | undefined): Promise<void> {
  if (!child?.pid || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  for (const pid of [child.pid, ...descendants(child.pid).map((d) => d.pid)].reverse()) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // Gone already.
    }
  }
  await exited;
}

export class MediaStack {
  readonly keys: RoomTokenSettings = {
    livekitUrl: kMediaUrl,
    apiKey: "murvela-test",
    apiSecret: randomBytes(24).toString("base64url"),
  };
  readonly mediaLog: string[] = [];
  /** What the local service printed, when it runs. */
  readonly serviceLog: string[] = [];
  private readonly dataDir = mkdtempSync(join(tmpdir(), "murvela-media-stack-"));
  readonly toneFile = join(this.dataDir, "tone.wav");
  private media: ChildProcess | undefined;
  private service: ChildProcess | undefined;
  private readonly browsers: Browser[] = [];

  private constructor(readonly ns: NetworkNamespace) {
    toneWav(this.toneFile);
  }

  static async start(options: MediaStackOptions = {}): Promise<MediaStack> {
    const stack = new MediaStack(await NetworkNamespace.create());
    try {
      await stack.startMedia(options);
      if (options.service) await stack.startService();
    } catch (error) {
      await stack.stop();
      throw error;
    }
    return stack;
  }

  private keyEnv(): NodeJS.ProcessEnv {
    return {
      MURVELA_LIVEKIT_API_KEY: this.keys.apiKey,
      MURVELA_LIVEKIT_API_SECRET: this.keys.apiSecret,
      MURVELA_LIVEKIT_URL: kMediaUrl,
    };
  }

  private mediaOptions: MediaStackOptions = {};

  /** Starts the media server again after `killMedia`, as it was started; nothing when it runs. */
  async reviveMedia(): Promise<void> {
    if (this.media && this.media.exitCode === null && this.media.signalCode === null) return;
    await this.startMedia(this.mediaOptions);
  }

  private async startMedia(options: MediaStackOptions): Promise<void> {
    this.mediaOptions = options;
    const dir = join(repoRoot, "media-server");
    const child = this.ns.spawn(join(dir, "node_modules/.bin/tsx"), ["src/main.ts", "--test-mode"], {
      cwd: dir,
      env: {
        ...process.env,
        ...this.keyEnv(),
        MURVELA_MEDIA_PORT: String(kMediaPort),
        MURVELA_MEDIA_ICE_ADDRESS: kNamespaceAddress,
        MURVELA_MEDIA_WEBHOOK_URL: `http://127.0.0.1:${kServicePort}/media/webhook`,
        // Kept across `killMedia` and `reviveMedia`, as a real restart keeps its data.
        MURVELA_MEDIA_DATA: join(this.dataDir, "media"),
        ...(options.pingTimeoutS
          ? {
              MURVELA_MEDIA_PING_TIMEOUT: String(options.pingTimeoutS),
              MURVELA_MEDIA_PING_INTERVAL: String(Math.max(1, options.pingTimeoutS / 3)),
            }
          : {}),
        ...options.env,
      },
      stdio: ["ignore", "pipe", "pipe"],
    });
    child.stderr!.on("data", (chunk: Buffer) => this.mediaLog.push(chunk.toString()));
    const ready = waitForLine(child, "listening", "media server");
    child.stdout!.on("data", (chunk: Buffer) => this.mediaLog.push(chunk.toString()));
    this.media = child;
    await ready;
  }

  private async startService(): Promise<void> {
    const dir = join(repoRoot, "service");
    const child = this.ns.spawn(join(dir, "node_modules/.bin/tsx"), ["src/main.ts", "--test-mode"], {
      cwd: dir,
      env: {
        ...process.env,
        ...this.keyEnv(),
        MURVELA_SERVICE_PORT: String(kServicePort),
        MURVELA_SERVICE_DATA: join(this.dataDir, "service"),
      },
      stdio: ["ignore", "pipe", "inherit"],
    });
    child.stdout!.on("data", (chunk: Buffer) => this.serviceLog.push(chunk.toString()));
    this.service = child;
    await waitForLine(child, "listening", "local service");
  }

  /** A room token as the local service signs it. */
  token(identity: string, room = "sala", name = identity, screen = false): string {
    return signRoomToken(this.keys, { roomId: room, identity, name, screen }).token;
  }

  /** A call to the media server's HTTP routes (validate, the test-mode control routes). */
  mediaRequest(method: string, path: string, body?: unknown): Promise<Reply> {
    return this.ns.request(kMediaPort, method, path, body);
  }

  /** A signalling socket to the media server from outside the namespace, through a bridge. */
  async mediaSocket(pathAndQuery: string): Promise<WebSocket> {
    return new WebSocket(`ws+unix://${await this.ns.bridgeTo(kMediaPort)}:${pathAndQuery}`);
  }

  serviceRequest(
    method: string,
    path: string,
    body?: unknown,
    headers?: Record<string, string>,
  ): Promise<Reply> {
    return this.ns.request(kServicePort, method, path, body, headers);
  }

  /**
   * Chromium inside the namespace, with a fake camera and the tone (or another WAV) as its microphone: headless, or
   * with windows on the display whose environment is given.
   */
  async browser(microphoneWav = this.toneFile, display?: NodeJS.ProcessEnv): Promise<Browser> {
    const browser = await chromium.launch({
      executablePath: this.ns.chromiumExecutable(),
      headless: !display,
      ...(display ? { env: { ...process.env, ...display } } : {}),
      args: [
        ...kChromiumArgs,
        "--use-fake-device-for-media-stream",
        "--use-fake-ui-for-media-stream",
        `--use-file-for-fake-audio-capture=${microphoneWav}`,
        "--autoplay-policy=no-user-gesture-required",
        // Host candidates as addresses, not multicast-DNS names that would need a lookup; and the intercepted page counts
        // as public, which may otherwise not call the loopback servers.
        "--disable-features=WebRtcHideLocalIpsWithMdns,LocalNetworkAccessChecks",
      ],
    });
    this.browsers.push(browser);
    return browser;
  }

  /** Ends the media server outright, as a crash or a lost machine would: its clients get no word. */
  killMedia(): Promise<void> {
    return killOutright(this.media);
  }

  /** Ends the local service outright; `reviveService` starts it again on the same data. */
  killService(): Promise<void> {
    return killOutright(this.service);
  }

  async reviveService(): Promise<void> {
    if (this.service && this.service.exitCode === null && this.service.signalCode === null) return;
    await this.startService();
  }

  /**
   * Restarts the media server as an operator would: a SIGTERM, which it answers by asking its clients back, then
   * the same server again once it has gone.
   */
  async restartMedia(): Promise<void> {
    const child = this.media;
    if (child?.pid && child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once("exit", resolve));
      // tsx passes the signal on to the server it runs.
      child.kill("SIGTERM");
      await exited;
    }
    await this.startMedia(this.mediaOptions);
  }

  /** The media server's process, to measure it. */
  get mediaPid(): number | undefined {
    return this.media?.pid;
  }

  async stop(): Promise<void> {
    await Promise.all(this.browsers.map((browser) => browser.close().catch(() => {})));
    await this.ns.close();
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
