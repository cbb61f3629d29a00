import { SEASON_TEXTS, setSeasonFlag, useSeason } from "./seasons.ts";
import { UI_STYLES, setUiStyle, uiStyleOf, useUiStyle } from "./ui-style.ts";

interface CardProps {
  looks: readonly string[];
  label: string;
  blurb: string;
  selected: boolean;
  onPick: () => void;
}

/** The layout in miniature: a rail of three squares, a side of five bars, a main column and a floating bar. */
export function StyleMiniature({ looks }: { looks: readonly string[] }) {
  const bars = (count: number) => Array.from({ length: count }, (_, i) => <i key={i} />);
  return (
    <div className={["m2-mini", ...looks.map((look) => `m2-mini-${look}`)].join(" ")} aria-hidden="true">
      <div className="m-rail">{bars(3)}</div>
      <div className="m-side">{bars(5)}</div>
      <div className="m-main">{bars(5)}</div>
      <div className="m-bar" />
    </div>
  );
}

function StyleCard({ looks, label, blurb, selected, onPick }: CardProps) {
  return (
    <button
      type="button"
      className={`m2-vcard m2-press flex flex-col gap-2 rounded-2xl bg-surface-2 p-3 text-left ${
        selected ? "ring-2 ring-accent" : "ring-1 ring-line"
      }`}
      aria-pressed={selected}
      onClick={onPick}
    >
      <StyleMiniature looks={looks} />
      <span className="flex items-center justify-between gap-2">
        <span className="text-[14px] font-semibold text-text-1">{label}</span>
        <span
          className={`rounded-full px-2 py-0.5 text-[11px] font-medium ${
            selected ? "bg-accent text-bg" : "bg-surface-3 text-text-2"
          }`}
        >
          {selected ? "Selecionado" : "Ver este"}
        </span>
      </span>
      <span className="text-[12px] leading-snug text-text-2">{blurb}</span>
    </button>
  );
}

/** One card per UI style, and with `withSeason` a card for the season on the calendar. */
export function StyleCards({ withSeason = false }: { withSeason?: boolean }) {
  const current = useUiStyle();
  const season = useSeason();
  const seasonCard = withSeason ? season.calendar : null;
  const seasonSelected = seasonCard !== null && season.active === seasonCard;
  const styleLabel = uiStyleOf(current)?.label ?? "Aurora";
  return (
    <div className={`grid grid-cols-1 gap-3 ${seasonCard ? "md:grid-cols-3" : "md:grid-cols-2"}`}>
      {UI_STYLES.map((style) => (
        <StyleCard
          key={style.id}
          looks={[style.id]}
          label={style.label}
          blurb={style.blurb}
          selected={style.id === current && !seasonSelected}
          onPick={() => {
            setUiStyle(style.id);
            if (seasonCard) setSeasonFlag(seasonCard, "off", true);
          }}
        />
      ))}
      {seasonCard && (
        <StyleCard
          looks={[seasonCard, `${seasonCard}-${current}`]}
          label={SEASON_TEXTS[seasonCard].cardLabel}
          blurb={SEASON_TEXTS[seasonCard].cardBlurb.replace("{style}", styleLabel)}
          selected={seasonSelected}
          onPick={() => setSeasonFlag(seasonCard, "off", false)}
        />
      )}
    </div>
  );
}
