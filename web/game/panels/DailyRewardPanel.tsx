// The daily prize: the cycle's ten cells, today's prize and its button.
import { Check, Coins, Gift } from "lucide-react";
import { useState } from "react";
import { furnitureCatalog } from "../core/catalogues.ts";
import type { GameHome } from "../core/records.ts";
import { PanelCloseButton } from "../ui/SidePanel.tsx";
import { StageCard } from "../ui/StageCard.tsx";
import { accents } from "./colours.ts";
import { dailyView } from "./daily-cells.ts";

export function DailyRewardPanel({
  home,
  onCollect,
  onClose,
}: {
  home: GameHome;
  onCollect(): Promise<unknown>;
  onClose(): void;
}) {
  const [busy, setBusy] = useState(false);
  const view = dailyView(home);
  return (
    <StageCard
      dialog
      label="Recompensa diária"
      // beside the column of buttons, which stay in reach
      className="left-[184px] top-14 z-20 w-[340px] max-w-[calc(100%-196px)] rounded-xl p-4"
    >
      <header className="flex items-center justify-between gap-2">
        <div>
          <h2 className="text-[15px] font-semibold">Recompensa diária</h2>
          <p className="text-xs opacity-70">{`dia ${view.day} de 10`}</p>
        </div>
        <PanelCloseButton onClose={onClose} />
      </header>
      <div className="mt-3 grid grid-cols-5 gap-1.5">
        {view.cells.map((cell) => (
          <div
            key={cell.day}
            data-testid="daily-cell"
            data-done={cell.done || undefined}
            data-today={cell.today || undefined}
            title={cell.day === 10 ? "Um móvel surpresa, além das moedas" : undefined}
            className={`flex flex-col items-center gap-0.5 rounded-md bg-black/15 px-1 py-1.5 text-[11px] ${cell.done ? "opacity-60" : ""}`}
            style={cell.today ? { boxShadow: `0 0 0 2px ${accents.quest}` } : undefined}
          >
            <span className="opacity-60">{cell.day}</span>
            {cell.done ? (
              <Check size={16} aria-label="feito" style={{ color: accents.party }} />
            ) : cell.gift ? (
              <>
                <Gift size={16} aria-hidden style={{ color: accents.quest }} />
                <span>móvel</span>
              </>
            ) : (
              <Coins size={16} aria-hidden style={{ color: accents.quest }} />
            )}
            {cell.coins !== null && <span className="font-semibold">{cell.coins}</span>}
          </div>
        ))}
      </div>
      {home.dailyPrize && (
        <p className="mt-3 text-sm">
          {`Dia 10! Veio um móvel: ${furnitureCatalog[home.dailyPrize].name}. Ele está guardado, em Decorar.`}
        </p>
      )}
      {view.collect ? (
        <button
          type="button"
          disabled={busy}
          className="m2-primary m2-press mt-3 w-full rounded-md px-3 py-2 text-sm font-semibold disabled:opacity-50"
          onClick={() => {
            setBusy(true);
            void onCollect().finally(() => setBusy(false));
          }}
        >
          {view.collect}
        </button>
      ) : (
        <p className="mt-3 text-sm opacity-80">Recompensa de hoje já foi. Volte amanhã.</p>
      )}
      <p className="mt-3 text-[11px] opacity-60">
        Pegue todo dia: no 10º dia seguido vem um móvel surpresa. Se pular um dia, a contagem volta pro dia 1.
      </p>
    </StageCard>
  );
}
