import { afterEach, describe, expect, it } from "vitest";
import { TestService, TestSocket } from "../testing/harness.ts";

let service: TestService | undefined;
afterEach(() => service?.close());

const preflight = (base: string, origin: string, method = "PATCH") =>
  fetch(`${base}/messages/x`, {
    method: "OPTIONS",
    headers: {
      origin,
      "access-control-request-method": method,
      "access-control-request-headers": "authorization,content-type,x-file-name",
    },
  });

describe("CORS", () => {
  it("answers preflights of the app's origins for every method and header the client uses", async () => {
    service = await TestService.start({ testMode: false });
    for (const origin of ["murvela://app", "murvela-plain://app", "http://127.0.0.1:5173"]) {
      const res = await preflight(service.base, origin);
      expect(res.status, origin).toBe(204);
      expect(res.headers.get("access-control-allow-origin")).toBe(origin);
      const methods = res.headers.get("access-control-allow-methods")!;
      for (const method of ["GET", "POST", "PUT", "PATCH", "DELETE"]) expect(methods).toContain(method);
      expect(res.headers.get("access-control-allow-headers")?.toLowerCase()).toBe(
        "authorization, content-type, x-file-name",
      );
    }
    const refused = await preflight(service.base, "https://elsewhere.example");
    expect(refused.status).toBe(403);
    expect(refused.headers.get("access-control-allow-origin")).toBeNull();
    // A page on some other loopback port is trusted only in test runs.
    expect((await preflight(service.base, "http://127.0.0.1:40000")).status).toBe(403);
  });

  it("exposes set-auth-token to the app, and only to the app", async () => {
    service = await TestService.start();
    const signIn = (origin: string) =>
      fetch(`${service!.base}/api/auth/sign-in/email`, {
        method: "POST",
        headers: { origin, "content-type": "application/json" },
        body: JSON.stringify({
          email: "x@exemplo.com.br",
          password: "12345678",
        }),
      });
    const app = await signIn("murvela://app");
    expect(app.headers.get("access-control-allow-origin")).toBe("murvela://app");
    expect(app.headers.get("access-control-expose-headers")).toBe("set-auth-token");
    expect((await signIn("http://127.0.0.1:40000")).headers.get("access-control-allow-origin")).toBe(
      "http://127.0.0.1:40000",
    );
    expect((await signIn("https://elsewhere.example")).headers.get("access-control-allow-origin")).toBeNull();
  });

  it("refuses gateway sockets opened from pages of other origins", async () => {
    service = await TestService.start();
    const url = `ws://127.0.0.1:${service.running.port}/gateway`;
    await new TestSocket(url, "murvela://app").opened;
    await expect(new TestSocket(url, "https://elsewhere.example").opened).rejects.toThrow(/403/);
  });
});
