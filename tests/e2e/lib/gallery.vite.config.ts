// Builds the development gallery with the front end's own settings, for the look tests only.
import { join } from "node:path";
import base from "../../../web/vite.config.ts";

const outDir = process.env.MURVELA_GALLERY_OUT;
if (!outDir) throw new Error("MURVELA_GALLERY_OUT is not set");
const web = join(import.meta.dirname, "..", "..", "..", "web");

export default {
  ...base,
  root: web,
  logLevel: "warn",
  build: { ...base.build, outDir, emptyOutDir: true, rollupOptions: { input: join(web, "gallery.html") } },
};
