import { execFile } from "node:child_process";
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "./paths.ts";
import { serveStatic, type StaticServer } from "./static-server.ts";

const run = promisify(execFile);

export interface GalleryServer {
  /** Address of the gallery page. */
  url: string;
  stop(): Promise<void>;
}

/**
 * Builds a development page (never part of the program's build): the look gallery, or another page beside it
 * such as the game's, with the front end's own Vite settings into a temp folder, and serves it on a loopback port.
 */
export async function serveGallery(
  page = "gallery.html",
): Promise<GalleryServer> {
  const outDir = await mkdtemp(join(tmpdir(), "murvela-gallery-"));
  const web = join(repoRoot, "web");
  await run(
    process.execPath,
    [
      join(web, "node_modules", "vite", "bin", "vite.js"),
      "build",
      "--config",
      join(import.meta.dirname, "gallery.vite.config.ts"),
    ],
    {
      cwd: web,
      env: {
        ...process.env,
        MURVELA_GALLERY_OUT: outDir,
        MURVELA_GALLERY_PAGE: page,
      },
    },
  );
  // the static server answers unknown paths (the browser's icon requests) with the index page
  await copyFile(join(outDir, page), join(outDir, "index.html"));
  let server: StaticServer;
  try {
    server = await serveStatic(outDir);
  } catch (error) {
    await rm(outDir, { recursive: true, force: true });
    throw error;
  }
  return {
    url: `${server.url}/${page}`,
    async stop() {
      await server.close();
      await rm(outDir, { recursive: true, force: true });
    },
  };
}
