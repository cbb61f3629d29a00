// Builds a development page (the look gallery by default) with the front end's own settings, for tests only.
import { join } from "node:path";
import base from "../../../web/vite.config.ts";

const outDir = process.env.MURVELA_GALLERY_OUT;
if (!outDir) throw new Error("MURVELA_GALLERY_OUT is not set");
const web = join(import.meta.dirname, "..", "..", "..", "web");
const page = process.env.MURVELA_GALLERY_PAGE ?? "gallery.html";

export default {
  ...base,
  root: web,
  // each build keeps its own cache, so two suites building galleries at once do not trip Vite's one-build lock
  cacheDir: join(outDir, ".vite-cache"),
  logLevel: "warn",
  build: {
    ...base.build,
    outDir,
    emptyOutDir: true,
    rollupOptions: { input: join(web, page) },
  },
};
