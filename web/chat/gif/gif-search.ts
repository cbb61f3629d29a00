// The GIF configuration and searches, held to the records whatever the service's provider sends.
import { isWebUrl } from "../../core/addresses.ts";
import { api } from "../../core/api.ts";
import { GifConfig, GifItem, GifProvider } from "../../core/records.ts";

const DISABLED: GifConfig = { enabled: false, provider: null };
let config: Promise<GifConfig> | null = null;

/** Asked once per page load and shared; any failure counts as GIFs switched off. */
export function loadGifConfig(): Promise<GifConfig> {
  config ??= api.getGifConfig().then(
    (answer) => GifConfig.safeParse(answer).data ?? DISABLED,
    () => DISABLED,
  );
  return config;
}

/** Test-only: forget the shared answer. */
export function forgetGifConfig(): void {
  config = null;
}

export interface GifAnswer {
  gifs: GifItem[];
  provider: GifProvider | null;
}

/** Each item that passes the record and points at web addresses only; a bad item drops alone, not the answer. */
export function gifAnswerOf(raw: unknown): GifAnswer {
  const body = (typeof raw === "object" && raw !== null ? raw : {}) as { gifs?: unknown; provider?: unknown };
  const items = Array.isArray(body.gifs) ? body.gifs : [];
  const gifs = items.flatMap((item) => {
    const gif = GifItem.safeParse(item).data;
    return gif && isWebUrl(gif.url) && isWebUrl(gif.preview) ? [gif] : [];
  });
  return { gifs, provider: GifProvider.safeParse(body.provider).data ?? null };
}

export const GIF_SEARCH_LIMIT = 24;

export async function searchGifs(query: string): Promise<GifAnswer> {
  return gifAnswerOf(await api.searchGifs(query.trim(), GIF_SEARCH_LIMIT));
}
