import type { CSSProperties, ReactNode } from "react";
import { emojiPlacement, findAvatarFrame, findCardFrame } from "./cosmetics.ts";

const RAINBOW = "conic-gradient(#ff4d4d, #ffa534, #ffe14d, #51e07a, #38bdf8, #b388ff, #ff4d4d)";
const BAND_MASK = "radial-gradient(farthest-side, transparent calc(100% - 4px), #000 calc(100% - 4px))";

/** An avatar with the frame its profile names drawn around it; no frame, or one nobody knows, draws the avatar alone. */
export function AvatarFrame({
  id,
  size,
  children,
}: {
  id: string | null | undefined;
  size: number;
  children: ReactNode;
}) {
  const frame = findAvatarFrame(id);
  if (!frame || frame.id === "none") return <>{children}</>;
  let overlay: ReactNode = null;
  if (frame.id === "rainbow") {
    const band: CSSProperties = {
      inset: -8,
      background: RAINBOW,
      maskImage: BAND_MASK,
      WebkitMaskImage: BAND_MASK,
    };
    overlay = <span data-frame-band className="pointer-events-none absolute rounded-full" style={band} />;
  } else if (frame.ring) {
    overlay = (
      <span
        data-frame-ring
        className="pointer-events-none absolute inset-0 rounded-full"
        style={{ boxShadow: frame.ring }}
      />
    );
  } else if (frame.emojis) {
    const n = frame.emojis.length;
    overlay = frame.emojis.map((emoji, i) => {
      const { dx, dy, fontSize } = emojiPlacement(i, n, size);
      return (
        <span
          key={i}
          data-frame-emoji
          aria-hidden
          className="pointer-events-none absolute select-none"
          style={{
            left: size / 2 + dx,
            top: size / 2 + dy,
            transform: "translate(-50%, -50%)",
            fontSize,
            lineHeight: 1,
            filter: "drop-shadow(0 1px 1px rgba(0,0,0,0.5))",
          }}
        >
          {emoji}
        </span>
      );
    });
  }
  return (
    <div className="relative shrink-0" style={{ width: size, height: size }} data-avatar-frame={frame.id}>
      {children}
      {overlay}
    </div>
  );
}

/** The style of a card painted with its card frame: the gradient shows only in a 2 px border, the glow around it. */
export function cardFrameStyle(id: string | null | undefined): CSSProperties | undefined {
  const frame = findCardFrame(id);
  if (!frame?.border) return undefined;
  return {
    border: "2px solid transparent",
    background: `linear-gradient(var(--color-surface-1, #141317), var(--color-surface-1, #141317)) padding-box, ${frame.border} border-box`,
    boxShadow: frame.glow,
  };
}

/** The card frame's emoji, at the card's top-left corner above its content. */
export function CardFrameEmoji({ id }: { id: string | null | undefined }) {
  const frame = findCardFrame(id);
  if (!frame?.border || !frame.emoji) return null;
  return (
    <span
      aria-hidden
      data-card-frame-emoji
      className="pointer-events-none absolute -top-3 -left-3 z-10 select-none text-[22px] leading-none"
      style={{ filter: "drop-shadow(0 2px 3px rgba(0,0,0,0.45))" }}
    >
      {frame.emoji}
    </span>
  );
}
