import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { repoRoot } from "./paths.ts";

const webDir = join(repoRoot, "web");

/**
 * Builds a page of the front end (the whole app by default) with Vite and the app's own config, talking to the
 * given service instead of the default local one.
 */
export async function buildFrontEnd(options: {
  outDir: string;
  apiBase: string;
  gatewayUrl: string;
  root?: string;
}): Promise<void> {
  process.env.MURVELA_API_BASE = options.apiBase;
  process.env.MURVELA_GATEWAY_URL = options.gatewayUrl;
  const vite = (await import(pathToFileURL(join(webDir, "node_modules/vite/dist/node/index.js")).href)) as {
    build(config: object): Promise<unknown>;
  };
  await vite.build({
    configFile: join(webDir, "vite.config.ts"),
    root: options.root ?? webDir,
    base: "/",
    logLevel: "warn",
    build: {
      outDir: options.outDir,
      emptyOutDir: true,
      chunkSizeWarningLimit: 10_000,
    },
  });
}
