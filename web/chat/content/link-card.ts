// The service's preview of an outside page, checked before any of its addresses reaches the page.
import { z } from "zod";
import { api } from "../../core/api.ts";
import { isHttpsUrl, isWebUrl } from "./addresses.ts";
import { pageCache } from "./page-cache.ts";

const text = z.string().optional().catch(undefined);

const RawLinkCard = z.object({
  url: text,
  siteName: text,
  title: text,
  description: text,
  image: text,
  video: text,
  videoType: z.enum(["file", "player"]).optional().catch(undefined),
});

export interface LinkCard {
  url?: string;
  siteName?: string;
  title?: string;
  description?: string;
  image?: string;
  video?: string;
  videoType?: "file" | "player";
}

/** Frames and media only from https; the card's own address from http or https; anything else is dropped. */
export function checkedLinkCard(raw: unknown): LinkCard | null {
  const parsed = RawLinkCard.safeParse(raw);
  if (!parsed.success) return null;
  const card = parsed.data;
  return {
    url: card.url && isWebUrl(card.url) ? card.url : undefined,
    siteName: card.siteName,
    title: card.title,
    description: card.description,
    image: card.image && isHttpsUrl(card.image) ? card.image : undefined,
    video: card.video && isHttpsUrl(card.video) ? card.video : undefined,
    videoType: card.videoType,
  };
}

export const linkCards = pageCache(async (address) => checkedLinkCard(await api.unfurl(address)));
