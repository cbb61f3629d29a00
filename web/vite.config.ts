import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { transformFallbackPlugin } from "./styles/transform-fallback.ts";

// The service addresses are fixed at build time; the default build talks to the local stand-in.
const apiBase = process.env.MURVELA_API_BASE ?? "http://127.0.0.1:8787";
const gatewayUrl = process.env.MURVELA_GATEWAY_URL ?? "ws://127.0.0.1:8787/gateway";

// Suites that run under fixed time zones instead of the machine's.
const zoneSuites = ["game/core/clock.test.ts", "game/render/sky.test.ts", "game/screen/clock-text.test.ts"];

// The style sheet asks for its font only once it is parsed, too late for the first paint: the page preloads the
// one subset every Portuguese screen needs.
function preloadFont(): Plugin {
  return {
    name: "murvela-preload-font",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, { bundle }) {
        const font = Object.keys(bundle ?? {}).find((name) =>
          /\/inter-latin-wght-normal-[^/]+\.woff2$/.test(name),
        );
        if (!font) return [];
        return [
          {
            tag: "link",
            attrs: {
              rel: "preload",
              as: "font",
              type: "font/woff2",
              href: `/${font}`,
              crossorigin: "anonymous",
            },
            injectTo: "head",
          },
        ];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), transformFallbackPlugin(), preloadFont()],
  define: {
    __API_BASE__: JSON.stringify(apiBase),
    __GATEWAY_URL__: JSON.stringify(gatewayUrl),
  },
  // The desktop engine is Chromium 102: both the scripts and the style sheet are lowered to it.
  build: { target: "chrome102" },
  css: {
    transformer: "lightningcss",
    lightningcss: { targets: { chrome: 102 << 16 } },
  },
  server: { port: 5173, strictPort: true, host: "127.0.0.1" },
  test: {
    // Whole views and the local service's suites take seconds on a loaded two-core machine.
    testTimeout: 30_000,
    projects: [
      {
        extends: true,
        test: {
          name: "web",
          environment: "happy-dom",
          setupFiles: ["./test-setup.ts"],
          include: ["**/*.test.{ts,tsx}"],
          exclude: ["node_modules/**", "dist/**", "**/*.service.test.{ts,tsx}", ...zoneSuites],
        },
      },
      // Suites that talk to the local service over real sockets.
      {
        extends: true,
        test: { name: "web service", environment: "happy-dom", include: ["**/*.service.test.{ts,tsx}"] },
      },
      // The game's clock must not depend on the machine's zone: its suite runs once in each of two zones.
      ...["UTC", "Asia/Tokyo"].map((zone) => ({
        extends: true as const,
        test: { name: `zone ${zone}`, environment: "node", include: zoneSuites, env: { TZ: zone } },
      })),
    ],
  },
});
