// A local service for a test file whose page code calls the API: started before the file's tests, stopped after them.
import { afterAll, beforeAll, vi } from "vitest";
import { API_BASE } from "../config.ts";
import { LocalService } from "./local-service.ts";

/** Two people the files seed and sign in as. */
export const ana = { email: "ana@exemplo.com.br", password: "senha-boa-123", username: "ana", name: "Ana" };
export const bia = { email: "bia@exemplo.com.br", password: "senha-boa-456", username: "bia", name: "Bia" };

/** Hands the started service to `started`; the page's fetch calls reach it. */
export function serveThePageLocally(started: (service: LocalService) => void): void {
  let service: LocalService | undefined;
  beforeAll(async () => {
    service = await LocalService.start();
    started(service);
    const pageFetch = globalThis.fetch;
    // The build points the API at the default port; this run's service listens elsewhere.
    vi.stubGlobal("fetch", (url: string, init?: RequestInit) =>
      pageFetch(url.replace(API_BASE, service!.base), init),
    );
  }, 30_000);
  afterAll(async () => {
    vi.unstubAllGlobals();
    await service?.stop();
  });
}
