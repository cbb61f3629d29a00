import { authenticate, type AuthenticatePorts } from "../auth/authenticate.ts";
import { notFound } from "../http/errors.ts";
import type { Router } from "../http/router.ts";
import type { GifConfig, GifItem } from "../schemas.ts";
import { catalogue, kGifHeight, kGifWidth, searchCatalogue } from "./catalogue.ts";

export interface GifRoutesPorts extends AuthenticatePorts {
  /** Where this service is reached, for the links in mails. */
  publicUrl: () => string;
}

const kDefaultLimit = 24;
const kMaxLimit = 50;

function limitOf(text: string | null): number {
  const n = Number(text);
  return Number.isInteger(n) && n > 0 ? Math.min(n, kMaxLimit) : kDefaultLimit;
}

/**
 * GIF search over the built-in catalogue. No provider stands behind it, so the answers name none and the
 * picker shows no "Powered by" line.
 */
export function addGifRoutes(router: Router, ctx: GifRoutesPorts): void {
  router.get("/gifs/config", (req) => {
    authenticate(ctx, req);
    const config: GifConfig = { enabled: true, provider: null };
    return { json: config };
  });

  router.get("/gifs/search", (req) => {
    authenticate(ctx, req);
    const query = (req.url.searchParams.get("q") ?? "").trim();
    const base = `${ctx.publicUrl()}/gifs/files`;
    const gifs: GifItem[] = searchCatalogue(query, limitOf(req.url.searchParams.get("limit"))).map((gif) => ({
      id: gif.id,
      url: `${base}/${gif.id}.gif`,
      preview: `${base}/${gif.id}-still.gif`,
      width: kGifWidth,
      height: kGifHeight,
      title: gif.title,
    }));
    return { json: { gifs } };
  });

  // Read by image elements, which carry no token.
  router.get("/gifs/files/:name", (req) => {
    const match = /^([a-z-]+?)(-still)?\.gif$/u.exec(req.params.name!);
    const gif = match && catalogue().find((g) => g.id === match[1]);
    if (!match || !gif) throw notFound();
    return {
      headers: { "content-type": "image/gif", "cache-control": "public, max-age=86400" },
      bytes: match[2] ? gif.still : gif.animated,
    };
  });
}
