// The on-demand stress runs (scripts/stress-reconnect): the build's settings, and only the *.stress.ts files.
import { defineConfig } from "vitest/config";
import base from "./vite.config.ts";

export default defineConfig({
  ...base,
  test: { environment: "happy-dom", include: ["**/*.stress.ts"], testTimeout: 900_000 },
});
