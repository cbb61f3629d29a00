import { describe, expect, it } from "vitest";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

const post = (token: string | null, body: string) =>
  fetch(env.service.base + "/logs", {
    method: "POST",
    headers: {
      "content-type": "text/plain",
      ...(token ? { authorization: `Bearer ${token}` } : {}),
    },
    body,
  });

describe("log exports for support", () => {
  it("keeps what a signed-in user sends, and nothing from an unknown sender or an empty export", async () => {
    const { ana } = env.service.quickUsers("ana");
    const sent = await post(ana.token, "=== Murvela logs ===\nlinha");
    expect([sent.status, await sent.json()]).toEqual([200, { ok: true }]);
    expect((await post(null, "intruso")).status).toBe(401);
    expect((await post(ana.token, "  \n")).status).toBe(400);

    const kept = await env.service.request("GET", "/test/support-logs");
    const logs = (kept.json as { logs: { userId: string; text: string }[] })
      .logs;
    expect(logs.map((l) => [l.userId, l.text])).toEqual([
      [ana.userId, "=== Murvela logs ===\nlinha"],
    ]);
  });
});
