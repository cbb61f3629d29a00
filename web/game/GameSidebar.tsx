// The navigation column's panel on the game tab: coins, the daily prize and the loot box, the plaza, the own
// cabin and the cabins to visit. It keeps nothing of its own: it reads the game store and acts through it.
import { Coins, Gift, House, MapPin, Package, PackageOpen, RefreshCw } from "lucide-react";
import { useEffect } from "react";
import { Avatar } from "../shell/avatar/Avatar.tsx";
import { useSessionSlice } from "../shell/session/SessionProvider.tsx";
import { LOBBY_ID } from "./core/places.ts";
import { game, useGame } from "./store/game-store.ts";
import { IconButton } from "../shell/ui/IconButton.tsx";

const rowClass = (active: boolean) =>
  `m2-row flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm ${active ? "is-active" : ""}`;

export function GameSidebar() {
  const userId = useSessionSlice("account", (s) => s.user?.id ?? null);
  const { home, rooms, visiting } = useGame();

  useEffect(() => {
    if (!userId) return;
    void game.load();
    void game.refreshRooms();
    const refresh = () => void game.refreshRooms();
    window.addEventListener("focus", refresh);
    return () => window.removeEventListener("focus", refresh);
  }, [userId]);

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-3 p-3">
      <h2 className="px-1 text-base font-semibold">Jogo</h2>
      <div className="m2-card flex flex-col gap-2 rounded-lg bg-surface-1 p-3">
        <div className="flex items-center gap-2 text-sm font-medium">
          <Coins size={16} aria-hidden />
          <span>{home ? `${home.coins} moedas` : "…"}</span>
        </div>
        {home?.dailyReady && (
          <button
            type="button"
            className="m2-primary m2-press flex items-center justify-center gap-2 rounded-md px-3 py-2 text-sm font-semibold"
            onClick={() => void game.collectDaily()}
          >
            <Gift size={16} aria-hidden />
            {`Pegar ${home.dailyCoins} moedas de hoje`}
          </button>
        )}
        {home?.lootReady && (
          <button
            type="button"
            className="m2-primary m2-press flex items-center justify-center gap-2 rounded-md px-3 py-2 text-sm font-semibold"
            title="Rola de novo todo dia às 21h, com moedas, suprimentos e às vezes um móvel"
            onClick={() => void game.openLoot()}
          >
            <PackageOpen size={16} aria-hidden />
            Abrir a caixa das 21h
          </button>
        )}
        {home && !home.lootReady && home.loot.length > 0 && (
          <div className="flex items-center gap-2 text-xs text-text-3" data-testid="loot-line">
            <Package size={14} aria-hidden />
            <span>{home.loot.map((entry) => entry.label).join(" · ")}</span>
          </div>
        )}
      </div>
      <div className="flex flex-col gap-0.5">
        <button
          type="button"
          className={rowClass(visiting === LOBBY_ID)}
          onClick={() => game.visit(LOBBY_ID)}
        >
          <MapPin size={16} aria-hidden />
          Praça
        </button>
        {home?.settled && home.kitTaken && (
          <button type="button" className={rowClass(visiting === null)} onClick={() => game.visit(null)}>
            <House size={16} aria-hidden />
            Minha cabana
          </button>
        )}
      </div>
      <div className="flex items-center justify-between px-1 text-xs font-semibold uppercase text-text-3">
        <span>Visitar</span>
        <IconButton
          icon={RefreshCw}
          iconSize={14}
          label="Atualizar lista"
          title="Atualizar lista"
          className="m2-press rounded p-1 text-text-2 hover:bg-surface-2"
          onClick={() => void game.refreshRooms()}
        />
      </div>
      <div className="min-h-0 flex-1 overflow-y-auto">
        {rooms.length === 0 ? (
          <p className="px-1 text-xs text-text-3">
            As cabanas dos seus amigos e de quem está nas suas comunidades aparecem aqui.
          </p>
        ) : (
          <ul className="flex flex-col gap-0.5">
            {rooms.map((entry) => (
              <li key={entry.userId}>
                <button
                  type="button"
                  className={rowClass(visiting === entry.userId)}
                  onClick={() => game.visit(entry.userId)}
                >
                  <Avatar
                    name={entry.name}
                    image={entry.image ?? null}
                    size={22}
                    status={entry.online ? "online" : "offline"}
                  />
                  <span className="min-w-0 flex-1 truncate">{entry.name}</span>
                  {entry.headcount > 0 && (
                    <span className="rounded-full bg-accent px-1.5 text-xs font-semibold text-white">
                      {entry.headcount}
                    </span>
                  )}
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
