import { defineConfig } from "vitest/config";
import { workers } from "./lib/machine.ts";

// Time-outs fit a loaded two-core machine: a wait that fails there is a fault, not a slow start.
export default defineConfig({
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**"],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    expect: { poll: { timeout: 30_000 } },
    // A real-time media or hover test that a starved machine misses once gets one more try; twice is a failure.
    retry: 1,
    // Each file starts its own displays and programs; lib/machine.ts sizes how many run at once.
    maxWorkers: workers,
    globalSetup: ["./lib/global-setup.ts"],
    setupFiles: ["./lib/test-setup.ts"],
  },
});
