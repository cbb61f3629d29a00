import { afterEach, beforeEach, expect } from "vitest";
import type { ServiceOptions } from "../server.ts";
import { TestService, type TestSocket } from "./harness.ts";

/**
 * A fresh service for each test of the file, and sockets that are checked when the test ends: every frame any of
 * them received must be one the client accepts.
 */
export function serviceForEachTest(options: Partial<ServiceOptions> = {}) {
  const sockets: TestSocket[] = [];
  let current: TestService | undefined;
  beforeEach(async () => {
    current = await TestService.start(options);
  });
  afterEach(async () => {
    for (const socket of sockets.splice(0)) expect(socket.invalid).toEqual([]);
    await current?.close();
    current = undefined;
  });
  return {
    get service(): TestService {
      if (!current) throw new Error("no service outside a test");
      return current;
    },
    async connect(token: string, deviceId?: string): Promise<TestSocket> {
      const socket = await this.service.connect(token, deviceId);
      sockets.push(socket);
      return socket;
    },
  };
}
