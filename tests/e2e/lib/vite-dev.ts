import { spawn } from "node:child_process";
import { join } from "node:path";
import { stopProcess } from "./display.ts";
import { freePort, waitFor } from "./ports.ts";
import { repoRoot } from "./paths.ts";

export interface ViteDevServer {
  url: string;
  stop(): Promise<void>;
}

/** Starts the front end's Vite dev server (with the project's own config) on a free loopback port; a developer's own dev server may run beside it. */
export async function startViteDev(): Promise<ViteDevServer> {
  const port = await freePort();
  const web = join(repoRoot, "web");
  let output = "";
  const child = spawn(
    process.execPath,
    [join(web, "node_modules", "vite", "bin", "vite.js"), "--port", String(port), "--strictPort", "--host", "127.0.0.1"],
    { cwd: web, stdio: ["ignore", "pipe", "pipe"], env: { ...process.env, BROWSER: "none" } },
  );
  child.stdout?.on("data", (chunk) => (output += String(chunk)));
  child.stderr?.on("data", (chunk) => (output += String(chunk)));
  const url = `http://127.0.0.1:${port}`;
  await waitFor("the Vite dev server", async () => {
    if (child.exitCode !== null) throw new Error(`vite exited with ${child.exitCode}: ${output}`);
    const res = await fetch(`${url}/gallery.html`);
    return res.ok ? true : undefined;
  });
  return { url, stop: () => stopProcess(child) };
}
