// The cat's inventory: what it wears in four slots around a turning preview, and what waits in storage.
import { RotateCw, Sprout } from "lucide-react";
import { useState } from "react";
import { baseOutfit, lookNames } from "../core/catalogues.ts";
import { Collar, Hat, type OutfitId } from "../core/enums.ts";
import type { CatLook, GameHome } from "../core/records.ts";
import { catPortrait, catSprite } from "../look/cat-cache.ts";
import { CatTurnPreview } from "../editor/LookEditor.tsx";
import { ImageCanvas, PieceIcon } from "../ui/PixelArt.tsx";
import {
  armourChoices,
  armourEmptyText,
  armourLabel,
  storedFurniture,
  storedSupplies,
} from "./inventory-rules.ts";

type Slot = "outfit" | "hat" | "armour" | "collar";
const slotNames: Record<Slot, string> = {
  outfit: "Traje",
  hat: "Chapéu",
  armour: "Armadura",
  collar: "Coleira",
};
const hidden = "Com o traje que você está usando, isso fica escondido por baixo dele.";

function Tile({
  label,
  picked,
  onPick,
  children,
}: {
  label: string;
  picked: boolean;
  onPick(): void;
  children: React.ReactNode;
}) {
  return (
    <button
      type="button"
      aria-pressed={picked}
      className={`m2-press flex flex-col items-center gap-1 rounded-lg p-1.5 text-[11px] ${picked ? "ring-2 ring-[#2f9e63]" : "ring-1 ring-current/10"}`}
      onClick={onPick}
    >
      {children}
      {label}
    </button>
  );
}

function SlotButton({
  slot,
  value,
  on,
  dim,
  onPick,
}: {
  slot: Slot;
  value: string;
  on: boolean;
  dim?: boolean;
  onPick(): void;
}) {
  return (
    <button
      type="button"
      aria-pressed={on}
      className={`m2-press flex flex-col rounded-lg px-2 py-1.5 text-left text-xs ${on ? "bg-[#2f9e63] text-white" : "bg-black/10"} ${dim ? "opacity-50" : ""}`}
      onClick={onPick}
    >
      <span className="opacity-70">{slotNames[slot]}</span>
      <span className="font-semibold">{value}</span>
    </button>
  );
}

export function InventoryPanel({ home, onChange }: { home: GameHome; onChange(look: CatLook): void }) {
  const [slot, setSlot] = useState<Slot>("armour");
  const [view, setView] = useState(0);
  const [tab, setTab] = useState<"furniture" | "supplies">("furniture");
  const look = home.look;
  const outfit = look.outfit ?? "none";
  const base = baseOutfit(outfit);
  const choices = armourChoices(outfit, home.outfits);
  const bare: CatLook = { ...look, outfit: "none" };
  const furniture = storedFurniture(home);
  const supplies = storedSupplies(home);
  const covered = outfit !== "none";
  const bases = home.outfits.filter((o) => baseOutfit(o) === o);

  return (
    <div className="flex flex-col gap-3 text-sm">
      <div className="grid grid-cols-[1fr_auto_1fr] items-center gap-2">
        <div className="flex flex-col gap-1.5">
          <SlotButton
            slot="outfit"
            value={lookNames.outfit[base]}
            on={slot === "outfit"}
            onPick={() => setSlot("outfit")}
          />
          <SlotButton
            slot="hat"
            value={lookNames.hat[look.hat]}
            on={slot === "hat"}
            onPick={() => setSlot("hat")}
          />
        </div>
        <div className="flex flex-col items-center gap-1">
          <div className="rounded-lg p-2" style={{ background: "#6b6485" }}>
            <CatTurnPreview look={look} zoom={4} view={view} />
          </div>
          <button
            type="button"
            className="m2-press flex items-center gap-1 rounded-md px-2 py-0.5 text-xs ring-1 ring-current/20"
            onClick={() => setView((v) => (v + 1) % 4)}
          >
            <RotateCw size={12} aria-hidden />
            Girar
          </button>
        </div>
        <div className="flex flex-col gap-1.5">
          <SlotButton
            slot="armour"
            value={armourLabel(outfit, choices)}
            dim={choices.length === 0}
            on={slot === "armour"}
            onPick={() => setSlot("armour")}
          />
          <SlotButton
            slot="collar"
            value={lookNames.collar[look.collar]}
            on={slot === "collar"}
            onPick={() => setSlot("collar")}
          />
        </div>
      </div>

      <section aria-label={slotNames[slot]}>
        <h3 className="mb-1 text-xs font-semibold uppercase opacity-70">{slotNames[slot]}</h3>
        {slot === "outfit" && (
          <div className="grid grid-cols-4 gap-1.5">
            {bases.map((o: OutfitId) => {
              const image = catSprite({ ...look, outfit: o, style: undefined }, "stand").crop(0, 10, 24, 24);
              return (
                <Tile
                  key={o}
                  label={lookNames.outfit[o]}
                  picked={base === o}
                  onPick={() => onChange({ ...look, outfit: o, style: undefined })}
                >
                  <ImageCanvas image={image} width={48} height={48} />
                </Tile>
              );
            })}
          </div>
        )}
        {slot === "armour" &&
          (choices.length === 0 ? (
            <p className="text-xs opacity-80">{armourEmptyText(outfit)}</p>
          ) : (
            <div className="grid grid-cols-4 gap-1.5">
              {choices.map((choice) => (
                <Tile
                  key={choice.outfit}
                  label={choice.label}
                  picked={outfit === choice.outfit}
                  onPick={() => onChange({ ...look, outfit: choice.outfit })}
                >
                  <ImageCanvas
                    image={catSprite({ ...look, outfit: choice.outfit }, "stand")}
                    width={36}
                    height={51}
                  />
                </Tile>
              ))}
            </div>
          ))}
        {slot === "hat" && (
          <div className="grid grid-cols-5 gap-1.5">
            {Hat.options.map((hat) => (
              <Tile
                key={hat}
                label={lookNames.hat[hat]}
                picked={look.hat === hat}
                onPick={() => onChange({ ...look, hat })}
              >
                <ImageCanvas image={catPortrait({ ...bare, hat })} width={40} height={42} />
              </Tile>
            ))}
          </div>
        )}
        {slot === "collar" && (
          <div className="grid grid-cols-4 gap-1.5">
            {Collar.options.map((collar) => (
              <Tile
                key={collar}
                label={lookNames.collar[collar]}
                picked={look.collar === collar}
                onPick={() => onChange({ ...look, collar })}
              >
                <ImageCanvas image={catSprite({ ...bare, collar }, "stand")} width={36} height={51} />
              </Tile>
            ))}
          </div>
        )}
        {(slot === "hat" || slot === "collar") && covered && (
          <p className="mt-1 text-xs opacity-70">{hidden}</p>
        )}
      </section>

      <section aria-label="Depósito" className="flex flex-col gap-2">
        <div className="flex items-center gap-1">
          <button
            type="button"
            aria-pressed={tab === "furniture"}
            className={`m2-press rounded-md px-2 py-1 text-xs ${tab === "furniture" ? "bg-[#2f9e63] text-white" : "bg-black/10"}`}
            onClick={() => setTab("furniture")}
          >
            {`Móveis (${furniture.length})`}
          </button>
          <button
            type="button"
            aria-pressed={tab === "supplies"}
            className={`m2-press rounded-md px-2 py-1 text-xs ${tab === "supplies" ? "bg-[#2f9e63] text-white" : "bg-black/10"}`}
            onClick={() => setTab("supplies")}
          >
            {`Suprimentos (${supplies.length})`}
          </button>
          <span className="ml-auto text-xs font-semibold" title="Suas moedas">{`${home.coins} moedas`}</span>
        </div>
        {tab === "furniture" &&
          (furniture.length === 0 ? (
            <p className="text-xs opacity-70">
              Nenhum móvel ainda. Passe na Loja ou pegue a recompensa diária.
            </p>
          ) : (
            <>
              <div className="grid grid-cols-4 gap-1.5">
                {furniture.map((piece) => (
                  <div
                    key={piece.kind}
                    title={piece.title}
                    className="flex flex-col items-center gap-0.5 rounded-lg bg-black/10 p-1.5 text-[11px]"
                  >
                    <PieceIcon kind={piece.kind} fit={40} />
                    <span className="text-center">{piece.name}</span>
                    <span className="font-semibold">{`×${piece.count}`}</span>
                  </div>
                ))}
              </div>
              <p className="text-[11px] opacity-70">
                Pra colocar um móvel na cabana ou no terreno, use Decorar.
              </p>
            </>
          ))}
        {tab === "supplies" &&
          (supplies.length === 0 ? (
            <p className="text-xs opacity-70">Nenhum suprimento guardado.</p>
          ) : (
            <div className="grid grid-cols-4 gap-1.5">
              {supplies.map((supply) => (
                <div
                  key={supply.id}
                  className="flex flex-col items-center gap-0.5 rounded-lg bg-black/10 p-1.5 text-[11px]"
                >
                  <Sprout size={20} aria-hidden />
                  <span>{supply.name}</span>
                  <span className="font-semibold">{`×${supply.count}`}</span>
                </div>
              ))}
            </div>
          ))}
      </section>
    </div>
  );
}
