import { pictureUrl } from "../../core/addresses.ts";

/** A profile banner: an image covering its strip, centred; an address that is not a picture's shows nothing. */
export function BannerImage({ src }: { src: string | null | undefined }) {
  const url = pictureUrl(src);
  if (!url) return null;
  return (
    <img
      src={url}
      alt=""
      aria-hidden
      draggable={false}
      data-banner
      className="pointer-events-none absolute inset-0 size-full object-cover object-center"
    />
  );
}
