// @vitest-environment node
// The local service started for a test process ends with that process, even one killed outright.
import { spawn, type ChildProcess } from "node:child_process";
import { createConnection } from "node:net";
import { resolve } from "node:path";
import { afterAll, expect, it } from "vitest";

const tsx = resolve(__dirname, "../../../service/node_modules/.bin/tsx");

// Starts the service as a test would, then says its port and its own process id.
const holder = `
  const { LocalService } = require(${JSON.stringify(resolve(__dirname, "local-service.ts"))});
  LocalService.start().then((service) => {
    console.log(JSON.stringify({ port: service.port, pid: process.pid }));
    setInterval(() => {}, 60_000);
  });
`;

let parent: ChildProcess | undefined;

afterAll(() => {
  // Whatever is left of the holder's process group, the service too if it outlived its parent.
  if (parent?.pid) {
    try {
      process.kill(-parent.pid, "SIGKILL");
    } catch {
      // Already gone.
    }
  }
});

function accepts(port: number): Promise<boolean> {
  return new Promise((done) => {
    const socket = createConnection({ host: "127.0.0.1", port });
    socket.once("connect", () => {
      socket.destroy();
      done(true);
    });
    socket.once("error", () => done(false));
  });
}

it("stops listening once the process that started it is killed", async () => {
  parent = spawn(tsx, ["-e", holder], {
    detached: true,
    stdio: ["ignore", "pipe", "inherit"],
  });
  const started = await new Promise<{ port: number; pid: number }>((done, fail) => {
    let text = "";
    parent!.stdout!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      const line = text.split("\n").find((l) => l.startsWith("{"));
      if (line) done(JSON.parse(line) as { port: number; pid: number });
    });
    parent!.once("exit", (code) => fail(new Error(`the holder exited with ${code}`)));
  });
  expect(await accepts(started.port)).toBe(true);

  process.kill(started.pid, "SIGKILL");
  const deadline = Date.now() + 20_000;
  while (await accepts(started.port)) {
    if (Date.now() > deadline)
      throw new Error("the service still listens after the process that started it died");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}, 60_000);
