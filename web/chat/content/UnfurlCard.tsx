import { openExternalLink } from "./open-external.ts";
import { FRAME_SANDBOX, VideoEmbed } from "./LinkEmbed.tsx";
import { linkCards } from "./link-card.ts";
import { useCached } from "./page-cache.ts";

export function PlayerEmbed({ url }: { url: string }) {
  return (
    <iframe
      src={url}
      title="Player"
      loading="lazy"
      allowFullScreen
      sandbox={FRAME_SANDBOX}
      allow="autoplay; encrypted-media; picture-in-picture"
      className="block aspect-video w-full max-w-[520px] rounded-lg border-0 bg-black"
    />
  );
}

/** The service's preview of an outside page; nothing while it loads or when there is none. */
export function UnfurlCard({ address }: { address: string }) {
  const cached = useCached(linkCards, address);
  if (cached.state === "loading" || !cached.value) return null;
  const card = cached.value;
  const video = card.video;
  const hasText = card.siteName || card.title || card.description;
  return (
    <div className="flex flex-col gap-2">
      {video && card.videoType === "file" && <VideoEmbed url={video} />}
      {video && card.videoType === "player" && <PlayerEmbed url={video} />}
      {(hasText || card.image) && (
        <button
          type="button"
          className="m2-card flex w-full max-w-[460px] gap-3 overflow-hidden rounded-lg border-l-4 border-accent p-3 text-left"
          onClick={() => {
            if (card.url) void openExternalLink(card.url);
          }}
        >
          <span className="min-w-0 flex-1">
            {card.siteName && <span className="block truncate text-[12px] text-text-3">{card.siteName}</span>}
            {card.title && (
              <span className="line-clamp-2 text-[14px] font-semibold text-accent">{card.title}</span>
            )}
            {card.description && (
              <span className="line-clamp-3 text-[13px] text-text-2">{card.description}</span>
            )}
          </span>
          {card.image && !video && (
            <img
              src={card.image}
              alt=""
              loading="lazy"
              className="size-20 shrink-0 rounded-md object-cover"
            />
          )}
        </button>
      )}
    </div>
  );
}
