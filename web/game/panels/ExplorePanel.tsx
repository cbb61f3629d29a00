// The explorer: public places and cabins to visit, by tab or by name, a pick at random and the visits switch.
import { Flame, Globe, Heart, Lock, MapPin, Shuffle, Unlock, type LucideIcon } from "lucide-react";
import { useState } from "react";
import type { CabinEntry } from "../core/records.ts";
import { accents } from "./colours.ts";
import { exploreLists, firstTab, pickForMe, type ExploreTab, type PlaceEntry } from "./explore-rules.ts";
import { StagePanel, StageSearch, StageTab } from "./StagePanel.tsx";
import { RoomThumb } from "./Thumbnails.tsx";

const tabs: readonly { id: ExploreTab; label: string; icon: LucideIcon }[] = [
  { id: "places", label: "Lugares", icon: MapPin },
  { id: "live", label: "Com gente agora", icon: Flame },
  { id: "friends", label: "Amigos", icon: Heart },
  { id: "all", label: "Todas", icon: Globe },
];

const side = "m2-press flex items-center gap-1.5 rounded-md px-2 py-1 text-left text-sm disabled:opacity-40";

export function ExplorePanel({
  rooms,
  places,
  festive,
  visiting,
  visitsOpen,
  atHome,
  onToggleVisits,
  onVisit,
  onClose,
  random = Math.random,
}: {
  rooms: readonly CabinEntry[];
  places: readonly PlaceEntry[];
  festive: boolean;
  /** The room shown. */
  visiting: string;
  visitsOpen: boolean;
  atHome: boolean;
  onToggleVisits(): void;
  onVisit(target: string | null): void;
  onClose(): void;
  random?: () => number;
}) {
  const [tab, setTab] = useState<ExploreTab>(() => firstTab(rooms));
  const [search, setSearch] = useState("");
  const lists = exploreLists(places, rooms, tab, search);
  const pick = pickForMe(rooms, places, random);
  const ring = (id: string) => (id === visiting ? { boxShadow: `0 0 0 2px ${accents.party}` } : undefined);
  return (
    <StagePanel
      title="Explorar"
      onClose={onClose}
      header={<StageSearch label="Procurar cabana pelo nome" value={search} onChange={setSearch} />}
    >
      <div className="flex gap-4">
        <nav className="flex w-44 flex-none flex-col gap-1" aria-label="Abas do explorar">
          {tabs.map(({ id, label, icon: Icon }) => (
            <StageTab key={id} on={tab === id} onClick={() => setTab(id)}>
              <Icon size={14} aria-hidden />
              {label}
            </StageTab>
          ))}
          <hr className="my-1 border-current/20" />
          <button
            type="button"
            disabled={pick === null}
            className={side}
            onClick={() => onVisit(pickForMe(rooms, places, random))}
          >
            <Shuffle size={14} aria-hidden />
            Escolhe pra mim
          </button>
          {!atHome && (
            <button type="button" className={side} onClick={() => onVisit(null)}>
              Minha cabana
            </button>
          )}
          <button
            type="button"
            className={side}
            title={
              visitsOpen
                ? "Sua cabana recebe visitas. Clique pra deixar privada."
                : "Sua cabana está privada: só você e seu grupo entram. Clique pra liberar visitas."
            }
            onClick={onToggleVisits}
          >
            {visitsOpen ? <Unlock size={14} aria-hidden /> : <Lock size={14} aria-hidden />}
            {visitsOpen ? "Visitas liberadas" : "Cabana privada"}
          </button>
        </nav>
        <div className="grid min-w-0 flex-1 grid-cols-[repeat(auto-fill,minmax(200px,1fr))] content-start gap-2">
          {lists.empty && <p className="col-span-full text-sm opacity-80">{lists.empty}</p>}
          {lists.places.map(({ place, headcount }) => (
            <button
              key={place.ownerId}
              type="button"
              className="m2-press flex flex-col gap-1 rounded-lg bg-black/10 p-2 text-left text-xs"
              style={ring(place.ownerId)}
              onClick={() => onVisit(place.ownerId)}
            >
              <RoomThumb
                layout={place.layout}
                items={place.items}
                theme={place.theme ?? "cabin"}
                festive={festive}
              />
              <span className="flex items-center gap-1 text-sm font-semibold">
                <MapPin size={12} aria-hidden />
                {place.name}
              </span>
              <span className="line-clamp-2 opacity-80">{place.blurb}</span>
              <span className="opacity-70">{`${headcount} · aberto pra todo mundo`}</span>
            </button>
          ))}
          {lists.cabins.map((room) => (
            <button
              key={room.userId}
              type="button"
              className="m2-press flex flex-col gap-1 rounded-lg bg-black/10 p-2 text-left text-xs"
              style={ring(room.userId)}
              onClick={() => onVisit(room.userId)}
            >
              <RoomThumb layout={room.layout} items={room.items} theme={room.theme} festive={festive} />
              <span className="text-sm font-semibold">{`Cabana de ${room.name}`}</span>
              <span className="opacity-70">{`${room.headcount} · ${room.online ? "online" : "offline"}`}</span>
            </button>
          ))}
        </div>
      </div>
    </StagePanel>
  );
}
