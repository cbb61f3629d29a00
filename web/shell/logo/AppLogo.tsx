import { useId } from "react";
import { useSeason } from "../styles/seasons.ts";
import { CatHead, ChristmasHat } from "./cat-shapes.tsx";

export { ChristmasHat };

/** The program's logo: the cat on a disc in the accent colour; decorative only. */
export function AppLogo({ size = 40, className }: { size?: number; className?: string }) {
  const clipId = useId();
  const season = useSeason();
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 1024 1024"
      className={className}
      aria-hidden="true"
      focusable="false"
    >
      <defs>
        <clipPath id={clipId}>
          <circle cx="512" cy="512" r="478" />
        </clipPath>
      </defs>
      <g clipPath={`url(#${clipId})`}>
        <circle cx="512" cy="512" r="478" fill="var(--color-accent, #f28c18)" />
        <CatHead eyeColour="var(--color-accent, #f28c18)" />
      </g>
      {season.active === "xmas" && <ChristmasHat />}
    </svg>
  );
}
