// The local service as a child process for tests that talk to it over real sockets.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { request } from "node:http";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

// The test runner gives its modules a folder name (and a page address for the module); a script run outside it (a
// benchmark) has only the module's file address.
const serviceDir =
  typeof __dirname === "string"
    ? resolve(__dirname, "../../../service")
    : fileURLToPath(new URL("../../../service", import.meta.url));

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => done(port));
    });
  });
}

class PortTaken extends Error {
  constructor(port: number) {
    super(`service exited: port ${port} was taken`);
  }
}

export class LocalService {
  private child: ChildProcess | null = null;

  private constructor(
    readonly port: number,
    private readonly dataDir: string,
  ) {}

  /** Starts the service in test mode on a free port (or the given one) with an empty data folder. */
  static async start(port?: number): Promise<LocalService> {
    const dataDir = mkdtempSync(join(tmpdir(), "murvela-service-"));
    // A port found free can be taken by another process before the service listens on it: another one then.
    for (let attempt = 1; ; attempt++) {
      const service = new LocalService(port ?? (await freePort()), dataDir);
      try {
        await service.run();
        return service;
      } catch (error) {
        if (port !== undefined || !(error instanceof PortTaken) || attempt === 5) {
          rmSync(dataDir, { recursive: true, force: true });
          throw error;
        }
      }
    }
  }

  get base(): string {
    return `http://127.0.0.1:${this.port}`;
  }

  get gatewayUrl(): string {
    return `ws://127.0.0.1:${this.port}/gateway`;
  }

  private run(): Promise<void> {
    const child = spawn(
      join(serviceDir, "node_modules/.bin/tsx"),
      ["src/main.ts", "--test-mode", "--exit-with-stdin"],
      {
        cwd: serviceDir,
        env: { ...process.env, MURVELA_SERVICE_PORT: String(this.port), MURVELA_SERVICE_DATA: this.dataDir },
        // Never written to: it closes when this process ends, and the service ends with it.
        stdio: ["pipe", "pipe", "pipe"],
      },
    );
    this.child = child;
    let portTaken = false;
    child.stderr!.on("data", (chunk: Buffer) => {
      process.stderr.write(chunk);
      if (chunk.toString().includes("EADDRINUSE")) portTaken = true;
    });
    return new Promise((done, fail) => {
      child.once("exit", (code) =>
        fail(portTaken ? new PortTaken(this.port) : new Error(`service exited with ${code}`)),
      );
      child.stdout!.on("data", (chunk: Buffer) => {
        if (chunk.toString().includes("listening")) done();
      });
    });
  }

  /** Ends the service process but keeps its data folder, so `resume` starts it again on the same data. */
  async halt(): Promise<void> {
    const child = this.child;
    this.child = null;
    if (child && child.exitCode === null) {
      await new Promise<void>((done) => {
        child.once("exit", () => done());
        child.kill("SIGTERM");
      });
    }
  }

  resume(): Promise<void> {
    return this.run();
  }

  async stop(): Promise<void> {
    await this.halt();
    rmSync(this.dataDir, { recursive: true, force: true });
  }

  /** A request from outside any page, as an operator would make it. */
  call(method: string, path: string, body?: unknown): Promise<ServiceReply> {
    return new Promise((done, fail) => {
      const headers = body === undefined ? {} : { "content-type": "application/json" };
      const req = request({ host: "127.0.0.1", port: this.port, path, method, headers }, (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (chunk: string) => (text += chunk));
        res.on("end", () => {
          let json: unknown = null;
          try {
            json = JSON.parse(text);
          } catch {
            // Not every answer has a body.
          }
          done({
            status: res.statusCode ?? 0,
            token: res.headers["set-auth-token"] as string | undefined,
            json,
          });
        });
      });
      req.on("error", fail);
      req.end(body === undefined ? undefined : JSON.stringify(body));
    });
  }
}

export interface ServiceReply {
  status: number;
  token: string | undefined;
  json: unknown;
}

export function waitUntil(what: string, test: () => boolean, timeoutMs = 15_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  return new Promise((done, fail) => {
    const check = () => {
      if (test()) return done();
      if (Date.now() > deadline) return fail(new Error(`timed out waiting for ${what}`));
      setTimeout(check, 20);
    };
    check();
  });
}
