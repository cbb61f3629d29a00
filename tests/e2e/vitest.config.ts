import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["**/*.test.ts"],
    exclude: ["node_modules/**"],
    testTimeout: 60000,
    hookTimeout: 60000,
    // Each file starts its own displays and programs; a few at once keeps the run short without starving them.
    maxWorkers: 4,
  },
});
