import { defineConfig } from "vitest/config";

export default defineConfig({
  // Every account costs real scrypt work, which a loaded two-core machine stretches far past the default 5 s.
  test: { include: ["src/**/*.test.ts"], environment: "node", testTimeout: 60_000 },
});
