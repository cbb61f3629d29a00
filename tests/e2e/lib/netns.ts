// A network namespace of the test's own: loopback plus a veth pair with addresses of its own and no route out, so
// browsers gather real (non-loopback) candidates and no packet can leave the machine.
import { spawn, spawnSync, type ChildProcess, type SpawnOptions } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";

/** The media server's address inside every namespace; the pair's other end has the next one. */
export const kNamespaceAddress = "198.18.0.1";
export const kNamespacePeerAddress = "198.18.0.2";

const kSetUp = [
  "set -e",
  "ip link set lo up",
  "ip link add mv0 type veth peer name mv1",
  `ip addr add ${kNamespaceAddress}/24 dev mv0`,
  `ip addr add ${kNamespacePeerAddress}/24 dev mv1`,
  "ip link set mv0 up",
  "ip link set mv1 up",
  "echo ready",
  "exec sleep infinity",
].join("; ");

export interface Reply {
  status: number;
  text: string;
  headers?: Record<string, string | string[] | undefined>;
}

export class NetworkNamespace {
  private readonly children = new Set<ChildProcess>();
  private readonly bridgePaths = new Map<number, Promise<string>>();
  readonly dir = mkdtempSync(join(tmpdir(), "murvela-netns-"));

  private constructor(private readonly holder: ChildProcess) {}

  /** A namespace with the media server's addresses; `bare`, one with loopback alone, to be linked to another. */
  static async create(bare = false): Promise<NetworkNamespace> {
    const setUp = bare ? "set -e; ip link set lo up; echo ready; exec sleep infinity" : kSetUp;
    const holder = spawn("unshare", ["--net", "--", "sh", "-c", setUp], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    let errors = "";
    holder.stderr!.on("data", (chunk: Buffer) => (errors += chunk.toString()));
    await new Promise<void>((resolve, reject) => {
      holder.once("exit", (code) =>
        reject(new Error(`network namespace did not start (${code}): ${errors}`)),
      );
      holder.stdout!.on("data", (chunk: Buffer) => {
        if (chunk.toString().includes("ready")) resolve();
      });
    });
    return new NetworkNamespace(holder);
  }

  /** The process that holds the namespace, for commands that name a namespace by a process. */
  get pid(): number {
    return this.holder.pid!;
  }

  /** The namespace's file, for `nsenter --net=`. */
  get netPath(): string {
    return `/proc/${this.holder.pid}/ns/net`;
  }

  /** The command line that runs a program inside the namespace. */
  wrap(command: string, args: readonly string[]): [string, string[]] {
    return ["nsenter", [`--net=${this.netPath}`, "--", command, ...args]];
  }

  /** Starts a program inside the namespace; it is ended with the namespace. */
  spawn(command: string, args: readonly string[], options: SpawnOptions = {}): ChildProcess {
    const [program, programArgs] = this.wrap(command, args);
    const child = spawn(program, programArgs, options);
    this.children.add(child);
    child.once("exit", () => this.children.delete(child));
    return child;
  }

  /** Runs a command inside the namespace to its end. */
  run(command: string, args: readonly string[]): { status: number | null; stdout: string; stderr: string } {
    const [program, programArgs] = this.wrap(command, args);
    const result = spawnSync(program, programArgs, { encoding: "utf8" });
    return { status: result.status, stdout: result.stdout, stderr: result.stderr };
  }

  /** A chromium executable that starts inside the namespace (Playwright talks to it over a pipe, not a socket). */
  chromiumExecutable(): string {
    const path = join(this.dir, "chromium");
    writeFileSync(path, `#!/bin/sh\nexec nsenter --net=${this.netPath} -- /usr/bin/chromium "$@"\n`);
    chmodSync(path, 0o755);
    return path;
  }

  /**
   * A Unix socket outside that reaches a TCP port on the namespace's loopback: sockets are not bound to a network
   * namespace, so the test can call servers inside without any address leading in.
   */
  async bridge(port: number): Promise<string> {
    const path = join(this.dir, `port-${port}.sock`);
    const script = `
      const net = require("node:net");
      net.createServer((outside) => {
        const inside = net.connect(${port}, "127.0.0.1");
        outside.pipe(inside).pipe(outside);
        outside.on("error", () => inside.destroy());
        inside.on("error", () => outside.destroy());
      }).listen(${JSON.stringify(path)}, () => console.log("bridged"));
    `;
    const child = this.spawn(process.execPath, ["-e", script], { stdio: ["ignore", "pipe", "inherit"] });
    await new Promise<void>((resolve, reject) => {
      child.once("exit", (code) => reject(new Error(`bridge exited with ${code}`)));
      child.stdout!.on("data", (chunk: Buffer) => {
        if (chunk.toString().includes("bridged")) resolve();
      });
    });
    return path;
  }

  /** The bridge to a port, made on first use. */
  bridgeTo(port: number): Promise<string> {
    let path = this.bridgePaths.get(port);
    if (!path) {
      path = this.bridge(port);
      this.bridgePaths.set(port, path);
    }
    return path;
  }

  /** An HTTP request to a port inside the namespace, through a bridge. */
  async request(
    port: number,
    method: string,
    path: string,
    body?: unknown,
    extraHeaders: Record<string, string> = {},
  ): Promise<Reply> {
    const socketPath = await this.bridgeTo(port);
    return new Promise((resolve, reject) => {
      const headers = {
        ...(body === undefined ? {} : { "content-type": "application/json" }),
        ...extraHeaders,
      };
      const req = request({ socketPath, path, method, headers }, (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (chunk: string) => (text += chunk));
        res.on("end", () => resolve({ status: res.statusCode ?? 0, text, headers: res.headers }));
      });
      req.on("error", reject);
      req.end(body === undefined ? undefined : JSON.stringify(body));
    });
  }

  /** Waits until a TCP port on the namespace's loopback accepts connections. */
  async waitForPort(port: number, timeoutMs = 30000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      if (this.run("bash", ["-c", `exec 3<>/dev/tcp/127.0.0.1/${port}`]).status === 0) return;
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`nothing listens on port ${port} inside the namespace`);
  }

  async close(): Promise<void> {
    const exits = [...this.children].map(
      (child) =>
        new Promise<void>((resolve) => {
          if (child.exitCode !== null || child.signalCode !== null) return resolve();
          child.once("exit", () => resolve());
          child.kill("SIGTERM");
          setTimeout(() => child.kill("SIGKILL"), 5000).unref();
        }),
    );
    await Promise.all(exits);
    this.holder.kill("SIGKILL");
    rmSync(this.dir, { recursive: true, force: true });
  }
}
