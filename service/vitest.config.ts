import { defineConfig } from "vitest/config";

export default defineConfig({
  // Every account costs real scrypt work, which a busy machine can stretch well past the default 5 s.
  test: { include: ["src/**/*.test.ts"], environment: "node", testTimeout: 20_000 },
});
