import { useEffect, useState } from "react";
import { CatHead, ChristmasHat } from "../shell/logo/cat-shapes.tsx";
import { useSeason } from "../shell/styles/seasons.ts";

const STARS: readonly [number, number][] = [
  [40, 40],
  [90, 110],
  [150, 30],
  [300, 60],
  [350, 140],
  [60, 220],
  [330, 240],
  [220, 20],
  [260, 180],
  [120, 260],
];

export const DOT_INTERVAL_MS = 450;

// Every animation of the splash; switched off when the system asks for less motion.
const SPLASH_CSS = `
.mv-moon { animation: mv-moon-rise 1.4s cubic-bezier(0.22, 1, 0.36, 1) both; }
.mv-glow { animation: mv-glow-pulse 3s ease-in-out 1.4s infinite alternate; }
.mv-cat { animation: mv-cat-float 3.2s ease-in-out infinite alternate; }
.mv-eye { animation: mv-eye-blink 4.2s linear 1.2s infinite; }
.mv-eye + .mv-eye { animation: mv-eye-blink-2 5.1s linear 1.2s infinite; }
.mv-star { animation: mv-star-twinkle 2.4s ease-in-out infinite alternate; }
.mv-tail { transform-origin: 700px 820px; transform-box: view-box; animation: mv-tail-swing 2.6s ease-in-out infinite alternate; }
@keyframes mv-moon-rise {
  from { opacity: 0; transform: translateY(70px) scale(0.85); }
  60% { opacity: 1; }
  to { opacity: 1; transform: none; }
}
@keyframes mv-glow-pulse { from { opacity: 0.55; } to { opacity: 0.95; } }
@keyframes mv-cat-float { from { transform: translateY(0); } to { transform: translateY(-6px); } }
@keyframes mv-eye-blink { 0%, 91.9%, 96.1%, 100% { transform: scaleY(1); } 92%, 96% { transform: scaleY(0.08); } }
@keyframes mv-eye-blink-2 { 0%, 72.9%, 76.1%, 100% { transform: scaleY(1); } 73%, 76% { transform: scaleY(0.08); } }
@keyframes mv-star-twinkle { from { opacity: 0.25; } to { opacity: 1; } }
@keyframes mv-tail-swing { from { transform: rotate(-6deg); } to { transform: rotate(8deg); } }
@media (prefers-reduced-motion: reduce) {
  .mv-moon, .mv-glow, .mv-cat, .mv-eye, .mv-star, .mv-tail { animation: none; }
}
`;

export function splashText(label: string | undefined, season: string | null): string {
  if (label) return label;
  return season === "xmas" ? "Tirando a neve da Murvela…" : "Acordando a Murvela…";
}

/** What the main window shows while the session restores the sign-in. */
export function SplashScreen({ label }: { label?: string }) {
  const season = useSeason();
  const [dots, setDots] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setDots((n) => (n + 1) % 4), DOT_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);
  const xmas = season.active === "xmas";

  return (
    <div className="mv-splash relative flex flex-1 flex-col items-center justify-center overflow-hidden bg-bg">
      <style>{SPLASH_CSS}</style>
      <svg
        className="pointer-events-none absolute inset-0 size-full"
        viewBox="0 0 400 300"
        preserveAspectRatio="xMidYMid slice"
        aria-hidden="true"
      >
        {STARS.map(([cx, cy], i) => (
          <circle
            key={i}
            className="mv-star"
            cx={cx}
            cy={cy}
            r={i % 3 === 0 ? 1.8 : 1.2}
            fill="#ededea"
            style={{ animationDelay: `${((i * 0.37) % 2.4).toFixed(2)}s` }}
          />
        ))}
      </svg>
      <div className="relative flex flex-col items-center">
        <svg className="mv-moon" width={220} height={220} viewBox="0 0 200 200" aria-hidden="true">
          <defs>
            <radialGradient id="mv-moon-fill" cx="50%" cy="45%" r="55%">
              <stop offset="0%" stopColor="#fff3dc" />
              <stop offset="70%" stopColor="#f5d9a8" />
              <stop offset="100%" stopColor="#e0b777" />
            </radialGradient>
          </defs>
          <circle
            className="mv-glow"
            cx="100"
            cy="100"
            r="78"
            fill="var(--color-accent, #f28c18)"
            opacity="0.18"
          />
          <circle cx="100" cy="100" r="58" fill="url(#mv-moon-fill)" />
          <circle cx="78" cy="82" r="7" fill="#e4c898" opacity="0.7" />
          <circle cx="118" cy="118" r="10" fill="#e4c898" opacity="0.6" />
          <circle cx="124" cy="78" r="4" fill="#e4c898" opacity="0.6" />
        </svg>
        <svg
          className="mv-cat absolute left-1/2 top-[120px] -ml-[75px]"
          width={150}
          height={150}
          viewBox="0 0 1024 1024"
          aria-hidden="true"
        >
          <path
            className="mv-tail"
            d="M700 820 Q900 800 920 620 Q930 540 880 520"
            fill="none"
            stroke="#0d0d0f"
            strokeWidth="56"
            strokeLinecap="round"
          />
          <CatHead eyeColour="var(--color-accent, #f28c18)" eyeClassName="mv-eye" />
          {xmas && <ChristmasHat />}
        </svg>
      </div>
      <div className="relative mt-24 flex flex-col items-center gap-1">
        <span className="text-[12px] tracking-[0.3em] text-text-3 [font-variant:small-caps]">Murvela</span>
        <p className="flex text-[15px] text-text-2" role="status">
          <span>{splashText(label, season.active)}</span>
          <span className="inline-block w-5 text-left" aria-hidden="true">
            {".".repeat(dots)}
          </span>
        </p>
      </div>
    </div>
  );
}
