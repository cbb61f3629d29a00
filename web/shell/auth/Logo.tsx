/** The program's mark: a speech bubble with a sound wave. */
export function Logo({ size }: { size: number }) {
  return (
    <svg width={size} height={size} viewBox="0 0 64 64" aria-hidden="true">
      <rect x="4" y="6" width="56" height="44" rx="14" fill="#6d5dfc" />
      <path d="M18 50 L14 60 L30 50 Z" fill="#6d5dfc" />
      <g stroke="#fff" strokeWidth="4" strokeLinecap="round">
        <line x1="20" y1="24" x2="20" y2="32" />
        <line x1="28" y1="18" x2="28" y2="38" />
        <line x1="36" y1="22" x2="36" y2="34" />
        <line x1="44" y1="26" x2="44" y2="30" />
      </g>
    </svg>
  );
}
