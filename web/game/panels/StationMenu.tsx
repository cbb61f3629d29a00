// The menu of a stove or a pot at the piece: its job's progress and what may be done with it.
import { useEffect, useRef, useState } from "react";
import { furnitureCatalog } from "../core/catalogues.ts";
import { todayInSaoPaulo } from "../core/clock.ts";
import type { CraftCollectResult, GameHome, RoomItem } from "../core/records.ts";
import { game } from "../store/game-store.ts";
import { accents } from "./colours.ts";
import { Rarity } from "./Rarity.tsx";
import { stationView, type StationEntry } from "./station-rules.ts";
import { useDismiss } from "./use-dismiss.ts";

export type StationActions = Pick<
  typeof game,
  "startCraft" | "water" | "fertilize" | "buySupply" | "collectCraft"
>;

export function StationMenu({
  item,
  ownerId,
  home,
  mine,
  left,
  top,
  onCollected,
  onClose,
  actions = game,
  now = Date.now,
}: {
  item: RoomItem;
  ownerId: string;
  home: GameHome | null;
  mine: boolean;
  left: number;
  top: number;
  onCollected(result: CraftCollectResult): void;
  onClose(): void;
  actions?: StationActions;
  now?: () => number;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose);
  const [busy, setBusy] = useState(false);
  const [, setTick] = useState(0);
  const at = now();
  const view = stationView(item, home, mine, at, todayInSaoPaulo(at));
  const running = !!item.job && view.job!.progress < 1;
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setTick((t) => t + 1), 1000);
    return () => clearInterval(timer);
  }, [running]);

  const run = async (entry: StationEntry) => {
    setBusy(true);
    let ok = false;
    const action = entry.action;
    if (action.kind === "start") ok = await actions.startCraft(item.id, action.recipe);
    else if (action.kind === "water") ok = await actions.water(ownerId, item.id, mine);
    else if (action.kind === "fertilize") ok = await actions.fertilize(item.id);
    else if (action.kind === "buySupply") ok = await actions.buySupply("fertilizer");
    else {
      const result = await actions.collectCraft(item.id);
      ok = !!result;
      if (result) onCollected(result);
    }
    setBusy(false);
    if (ok && !entry.staysOpen) onClose();
  };

  const name = furnitureCatalog[item.kind].name;
  return (
    <div
      ref={ref}
      className="mv-dravon-menu pointer-events-auto"
      style={{ left, top }}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <div role="menu" aria-label={name} className="mv-dravon-menu-box flex flex-col gap-1 p-2 text-xs">
        <b className="text-sm">{name}</b>
        {view.job && (
          <div className="flex flex-col gap-1">
            <div className="flex items-center justify-between gap-2">
              <span className="font-semibold">{view.job.name}</span>
              <Rarity rarity={view.job.rarity} />
            </div>
            <div className="h-1.5 rounded-full bg-black/20">
              <div
                className="h-full rounded-full"
                style={{ width: `${Math.round(view.job.progress * 100)}%`, background: accents.party }}
              />
            </div>
            <span className="opacity-80">{view.job.status}</span>
          </div>
        )}
        {view.entries.map((entry) => (
          <button
            key={entry.label}
            type="button"
            role="menuitem"
            disabled={busy || !!entry.blocked}
            className="m2-press flex items-center justify-between gap-2 rounded-md px-2 py-1 text-left hover:bg-black/10 disabled:opacity-50"
            onClick={() => void run(entry)}
          >
            <span className="flex flex-col">
              <span className="font-semibold">{entry.label}</span>
              {entry.rarity && <Rarity rarity={entry.rarity} />}
            </span>
            <span className="text-right opacity-70">{entry.blocked ?? entry.detail}</span>
          </button>
        ))}
        {view.texts.map((text) => (
          <p key={text} className="px-2 opacity-70">
            {text}
          </p>
        ))}
      </div>
    </div>
  );
}
