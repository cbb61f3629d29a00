// The own cat's life in an arena and the boss's life while it is up.
import { Crown, Heart } from "lucide-react";
import { arenaBoss } from "../core/catalogues.ts";

const LIFE_COLOUR = "#e5484d";

export function LifeBar({ life }: { life: number }) {
  return (
    <div
      title="A vida do seu gato. Os golpes do chefe tiram; sem vida, ele volta pra entrada."
      data-testid="life-bar"
      className="absolute bottom-14 right-3 z-10 flex w-48 items-center gap-2 rounded-full bg-[#14101cdd] px-3 py-1 text-xs font-semibold text-white"
    >
      <Heart size={14} aria-hidden style={{ color: LIFE_COLOUR }} />
      <div className="h-2 flex-1 overflow-hidden rounded-full bg-white/15">
        <div
          className="h-full"
          style={{ width: `${Math.max(0, Math.min(100, life))}%`, background: LIFE_COLOUR }}
        />
      </div>
      <span>{Math.round(life)}</span>
    </div>
  );
}

/** `besidePanel`: the training arena's panel stands at the top right, and the bar keeps clear of it. */
export function BossBar({
  life,
  max,
  besidePanel = false,
}: {
  life: number;
  max: number;
  besidePanel?: boolean;
}) {
  const enraged = life < max / 2;
  return (
    <div
      data-testid="boss-bar"
      className={`absolute left-1/2 top-3 z-10 flex w-[360px] -translate-x-1/2 flex-col gap-1 rounded-lg bg-[#14101cdd] px-3 py-2 text-xs text-white ${besidePanel ? "max-w-[min(70%,calc(100%-496px))]" : "max-w-[70%]"}`}
    >
      <div className="flex items-center gap-1.5 font-semibold">
        <Crown size={14} aria-hidden style={{ color: "#e5b84a" }} />
        <span className="mr-auto">{arenaBoss.name}</span>
        <span>{`${life} / ${max}`}</span>
      </div>
      <div className="h-2 overflow-hidden rounded-full bg-white/15">
        <div
          className="h-full"
          style={{ width: `${(100 * life) / max}%`, background: enraged ? "#ff7a3c" : LIFE_COLOUR }}
        />
      </div>
      <p className="opacity-80">
        O chão fica vermelho antes do golpe: saia de cima. A cada dois golpes vem um ataque longo.
      </p>
      {enraged && <p className="font-semibold text-[#ff7a3c]">Furioso: dois golpes de uma vez.</p>}
    </div>
  );
}
