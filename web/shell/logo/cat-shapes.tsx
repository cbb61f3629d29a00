// The logo's cat, shared by the logo and the splash: one drawing in a 1024 x 1024 box.

export const CAT_HEAD_PATH =
  "M262 470 L300 168 L452 372 Q512 356 572 372 L724 168 L762 470 Q812 560 790 660 Q756 810 512 840 Q268 810 234 660 Q212 560 262 470 Z";

export const WHISKERS = [
  "M300 660 L96 610",
  "M300 700 L90 712",
  "M724 660 L928 610",
  "M724 700 L934 712",
] as const;

/** The head, ears, whiskers and eyes; the irises take the given colour. */
export function CatHead({ eyeColour, eyeClassName }: { eyeColour: string; eyeClassName?: string }) {
  return (
    <>
      <g stroke="#0d0d0f" strokeWidth="14" strokeLinecap="round">
        {WHISKERS.map((d) => (
          <path key={d} d={d} />
        ))}
      </g>
      <path d={CAT_HEAD_PATH} fill="#0d0d0f" />
      <path d="M300 220 L328 420 L416 384 Z" fill="#2a2a30" />
      <path d="M724 220 L696 420 L608 384 Z" fill="#2a2a30" />
      {[410, 614].map((cx) => (
        <g
          key={cx}
          className={eyeClassName}
          style={{ transformOrigin: `${cx}px 590px`, transformBox: "view-box" }}
        >
          <ellipse cx={cx} cy={590} rx={64} ry={72} fill="#f4f1ea" />
          <ellipse cx={cx} cy={592} rx={44} ry={60} fill={eyeColour} />
          <ellipse cx={cx} cy={594} rx={12} ry={46} fill="#0d0d0f" />
        </g>
      ))}
      <path d="M488 690 L536 690 L512 716 Z" fill="#f2a0a8" />
    </>
  );
}

/** The hat worn over the logo and over the splash cat while the Christmas season is on. */
export function ChristmasHat() {
  return (
    <g>
      <path d="M520 330 L648 52 L812 360 Z" fill="#d62d35" />
      <path d="M648 52 L700 120 L760 340 L700 350 Z" fill="#a11d25" />
      <rect x="470" y="300" width="380" height="76" rx="38" fill="#ffffff" transform="rotate(16 660 338)" />
      <circle cx="648" cy="52" r="46" fill="#ffffff" />
    </g>
  );
}
