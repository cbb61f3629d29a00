// A plaza keeper's dialogue: the lines typed out, then the ending the stand and the home's state chose.
import { useEffect, useState } from "react";
import {
  cabinThemes,
  furnitureCatalog,
  keeperLooks,
  starterKit,
  type StandKind,
} from "../core/catalogues.ts";
import type { FurnitureKind, ThemeId } from "../core/enums.ts";
import type { GamePlace } from "../core/places.ts";
import type { GameHome } from "../core/records.ts";
import { game } from "../store/game-store.ts";
import { PieceIcon, PortraitCanvas } from "../ui/PixelArt.tsx";
import { StageCard } from "../ui/StageCard.tsx";
import {
  advance,
  advancesOn,
  afterKit,
  afterSettle,
  afterThemeChange,
  endingShown,
  keeperOf,
  lineComplete,
  standDialogue,
  startTyping,
  typeOne,
  TYPE_MS,
  type Dialogue,
} from "./stand-dialogue.ts";
import { ThemeThumb } from "./Thumbnails.tsx";

export type StandActions = Pick<typeof game, "settle" | "useTheme" | "takeKit">;

const secondary = "m2-press rounded-md px-3 py-1.5 text-sm ring-1 ring-current/20 disabled:opacity-40";
const primary = "m2-primary m2-press rounded-md px-3 py-1.5 text-sm font-semibold disabled:opacity-40";

export function StandDialog({
  stand,
  home,
  festive,
  places,
  onShop,
  onExplore,
  onGoTo,
  onClose,
  actions = game,
}: {
  stand: StandKind;
  home: GameHome | null;
  festive: boolean;
  places: readonly GamePlace[];
  onShop(): void;
  onExplore(): void;
  onGoTo(target: string | null): void;
  onClose(): void;
  actions?: StandActions;
}) {
  const [dialogue, setDialogue] = useState<Dialogue>(() => standDialogue(stand, home));
  const [typing, setTyping] = useState(() => startTyping(dialogue.lines));
  const [busy, setBusy] = useState(false);
  const [theme, setTheme] = useState<ThemeId>(home?.theme ?? "cabin");
  const [kit, setKit] = useState<FurnitureKind>(starterKit[0]!);
  const keeperKind = keeperOf[stand] as keyof typeof keeperLooks;
  const name = furnitureCatalog[keeperKind as FurnitureKind].name;
  const done = endingShown(typing);
  const complete = lineComplete(typing);

  useEffect(() => {
    if (complete) return;
    const timer = setInterval(() => setTyping(typeOne), TYPE_MS);
    return () => clearInterval(timer);
  }, [complete, typing.line]);

  useEffect(() => {
    if (done) return;
    const down = (event: KeyboardEvent) => {
      if (event.key === " " || event.key === "Enter") event.preventDefault();
      if (advancesOn(event)) setTyping(advance);
    };
    document.addEventListener("keydown", down);
    return () => document.removeEventListener("keydown", down);
  }, [done]);

  const continueWith = (next: Dialogue) => {
    setDialogue(next);
    setTyping(startTyping(next.lines));
  };
  const run = async (request: () => Promise<boolean>, next: Dialogue) => {
    setBusy(true);
    const ok = await request();
    setBusy(false);
    if (ok) continueWith(next);
  };

  const settled = home?.settled ?? true;
  const line = typing.lines[typing.line] ?? "";

  return (
    <StageCard
      dialog
      label={`Conversa com ${name}`}
      className="bottom-16 left-1/2 z-30 flex w-[560px] max-w-[calc(100%-24px)] -translate-x-1/2 flex-col gap-3 rounded-xl p-4"
    >
      <div className="flex gap-3">
        <div className="flex flex-none flex-col items-center gap-1">
          <PortraitCanvas look={keeperLooks[keeperKind]} zoom={4} />
          <span className="text-xs font-semibold">{name}</span>
        </div>
        <div
          className="min-h-[72px] flex-1 cursor-pointer text-sm"
          data-testid="stand-line"
          onClick={() => setTyping(advance)}
        >
          {line.slice(0, typing.shown)}
          {!done && (
            <p className="mt-2 text-[11px] opacity-60">
              <kbd className="rounded bg-black/20 px-1">Espaço</kbd> continuar
            </p>
          )}
        </div>
      </div>
      {done && dialogue.ending === "close" && (
        <div className="flex justify-end">
          <button type="button" className={primary} onClick={onClose}>
            Entendi
          </button>
        </div>
      )}
      {done && dialogue.ending === "choose" && (
        <>
          <div className="grid grid-cols-3 gap-2">
            {(home?.themes ?? ["cabin"]).map((id) => (
              <button
                key={id}
                type="button"
                aria-pressed={theme === id}
                className={`m2-press flex flex-col gap-1 rounded-lg p-1 text-xs ${theme === id ? "ring-2 ring-[#2f9e63]" : "ring-1 ring-current/10"}`}
                onClick={() => setTheme(id)}
              >
                <ThemeThumb theme={id} festive={festive} />
                {cabinThemes[id].name}
              </button>
            ))}
          </div>
          <div className="flex justify-end gap-2">
            <button type="button" className={secondary} disabled={busy} onClick={onClose}>
              Agora não
            </button>
            {settled ? (
              <button
                type="button"
                className={primary}
                disabled={busy || theme === home?.theme}
                onClick={() => void run(() => actions.useTheme(theme), afterThemeChange)}
              >
                Trocar
              </button>
            ) : (
              <button
                type="button"
                className={primary}
                disabled={busy}
                onClick={() => void run(() => actions.settle(theme), afterSettle)}
              >
                Confirmar
              </button>
            )}
          </div>
        </>
      )}
      {done && dialogue.ending === "kit" && (
        <>
          <div className="grid grid-cols-4 gap-2">
            {starterKit.map((kind) => (
              <button
                key={kind}
                type="button"
                aria-pressed={kit === kind}
                className={`m2-press flex flex-col items-center gap-1 rounded-lg p-2 text-xs ${kit === kind ? "ring-2 ring-[#2f9e63]" : "ring-1 ring-current/10"}`}
                onClick={() => setKit(kind)}
              >
                <PieceIcon kind={kind} fit={48} />
                {furnitureCatalog[kind].name}
              </button>
            ))}
          </div>
          <div className="flex justify-end">
            <button
              type="button"
              className={primary}
              disabled={busy}
              onClick={() => void run(() => actions.takeKit(kit), afterKit(furnitureCatalog[kit].name))}
            >
              Pegar
            </button>
          </div>
        </>
      )}
      {done && dialogue.ending === "shop" && (
        <div className="flex justify-end gap-2">
          <button type="button" className={secondary} onClick={onClose}>
            Agora não
          </button>
          <button type="button" className={primary} onClick={onShop}>
            Abrir a loja
          </button>
        </div>
      )}
      {done && dialogue.ending === "go" && (
        <div className="flex flex-wrap justify-end gap-2">
          <button type="button" className={secondary} onClick={onExplore}>
            Explorar cabanas
          </button>
          {places.map((place) => (
            <button
              key={place.ownerId}
              type="button"
              className={secondary}
              onClick={() => onGoTo(place.ownerId)}
            >
              {place.name}
            </button>
          ))}
          <button type="button" className={primary} onClick={() => onGoTo(null)}>
            Minha cabana
          </button>
        </div>
      )}
    </StageCard>
  );
}
