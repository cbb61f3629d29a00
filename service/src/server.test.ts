import { afterEach, describe, expect, it } from "vitest";
import { startService, type RunningService } from "./server.ts";

let service: RunningService | undefined;
afterEach(async () => {
  await service?.close();
  service = undefined;
});

describe("service", () => {
  it("answers the health route on a free loopback port", async () => {
    service = await startService({ databasePath: ":memory:", port: 0, testMode: true });
    const res = await fetch(`http://127.0.0.1:${service.port}/health`);
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ ok: true });
  });

  it("answers the program's update check with no update", async () => {
    service = await startService({ databasePath: ":memory:", port: 0, testMode: false });
    const res = await fetch(`http://127.0.0.1:${service.port}/updates/latest.json`);
    expect([res.status, await res.text()]).toEqual([204, ""]);
  });

  it("answers unknown routes with a 404 record", async () => {
    service = await startService({ databasePath: ":memory:", port: 0, testMode: true });
    const res = await fetch(`http://127.0.0.1:${service.port}/nope`);
    expect(res.status).toBe(404);
    expect(await res.json()).toEqual({ error: { code: "not_found", message: "Rota não encontrada." } });
    const wrongMethod = await fetch(`http://127.0.0.1:${service.port}/health`, { method: "DELETE" });
    expect(wrongMethod.status).toBe(405);
  });

  it("refuses to start on a port in use, leaving the first service running", async () => {
    service = await startService({ databasePath: ":memory:", port: 0, testMode: true });
    await expect(
      startService({ databasePath: ":memory:", port: service.port, testMode: true }),
    ).rejects.toThrow(/EADDRINUSE/);
    expect((await fetch(`http://127.0.0.1:${service.port}/health`)).status).toBe(200);
  });
});
