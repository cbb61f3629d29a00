import { useState, type CSSProperties } from "react";
import { FrozenAvatarGif } from "./FrozenAvatarGif.tsx";
import {
  STATUS_COLOURS,
  STATUS_LABELS,
  avatarGrey,
  initialsFontSize,
  initialsOf,
  isGifUrl,
  statusDotSize,
  statusRingWidth,
  type PresenceStatus,
} from "./avatar-looks.ts";

export interface AvatarProps {
  name: string;
  image?: string | null;
  size?: number;
  className?: string;
  status?: PresenceStatus | null;
  statusRing?: string;
  animate?: boolean;
}

/** A user's or server's round picture, initials without one, an optional presence dot; GIFs play on hover. */
export function Avatar({
  name,
  image,
  size = 32,
  className = "",
  status = null,
  statusRing = "var(--m2-cutout)",
  animate = false,
}: AvatarProps) {
  const [hovered, setHovered] = useState(false);
  const gif = !!image && isGifUrl(image);
  const box: CSSProperties = { width: size, height: size };
  const wrapped = status !== null || (gif && !animate);

  let picture;
  if (image) {
    picture =
      gif && !animate && !hovered ? (
        <FrozenAvatarGif src={image} size={size} className={wrapped ? "" : className} />
      ) : (
        <img
          src={image}
          alt=""
          aria-hidden="true"
          draggable={false}
          className={`rounded-full object-cover ${wrapped ? "" : className}`}
          style={box}
        />
      );
  } else {
    // The greys are dark in every style: on "nevoa" the initials keep the dark style's second text colour, as its
    // own would hardly show on them.
    picture = (
      <div
        aria-hidden="true"
        className={`grid shrink-0 place-items-center rounded-full font-medium text-text-2 select-none [[data-version=nevoa]_&]:text-[#c4c6cf] ${
          wrapped ? "" : className
        }`}
        style={{ ...box, background: avatarGrey(name), fontSize: initialsFontSize(size) }}
      >
        {initialsOf(name)}
      </div>
    );
  }
  if (!wrapped) return picture;

  const dot = statusDotSize(size);
  return (
    <div
      className={`relative shrink-0 ${className}`}
      style={box}
      onMouseEnter={gif ? () => setHovered(true) : undefined}
      onMouseLeave={gif ? () => setHovered(false) : undefined}
    >
      {picture}
      {status !== null && (
        <span
          role="img"
          title={STATUS_LABELS[status]}
          aria-label={STATUS_LABELS[status]}
          className={`absolute right-0 bottom-0 box-content rounded-full ${status === "online" ? "m2-status-online" : ""}`}
          style={{
            width: dot,
            height: dot,
            background: STATUS_COLOURS[status],
            boxShadow: `0 0 0 ${statusRingWidth(size)}px ${statusRing}`,
          }}
        />
      )}
    </div>
  );
}
