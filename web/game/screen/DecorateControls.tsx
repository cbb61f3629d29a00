// The controls of decorating and building: the own cabin's tray, the staff's builder tray and the toolbar over the
// selected piece.
import { useState } from "react";
import { confirmDialog } from "../../shell/dialogs/dialog-queue.ts";
import { furnitureCatalog } from "../core/catalogues.ts";
import { FurnitureKind } from "../core/enums.ts";
import { isNamedPiece } from "../core/places.ts";
import type { GameHome, RoomItem } from "../core/records.ts";
import { isFlatKind } from "../render/furniture-sprite.ts";
import { inStorage } from "../store/game-store.ts";
import type { GameWorld } from "../world/game-world.ts";
import { PieceIcon } from "../ui/PixelArt.tsx";
import { placeCode } from "./screen-rules.ts";

const trayClass =
  "m2-pop m2-solid absolute bottom-3 left-1/2 z-20 flex w-[min(640px,calc(100%-24px))] -translate-x-1/2 flex-col gap-2 rounded-xl p-3";

function KindButton({
  kind,
  active,
  disabled,
  title,
  count,
  onPick,
}: {
  kind: FurnitureKind;
  active: boolean;
  disabled?: boolean;
  title?: string;
  count?: number;
  onPick(kind: FurnitureKind): void;
}) {
  return (
    <button
      type="button"
      title={title ?? furnitureCatalog[kind].name}
      aria-pressed={active}
      disabled={disabled}
      onClick={() => onPick(kind)}
      className={`m2-press flex w-[72px] shrink-0 flex-col items-center gap-0.5 rounded-md p-1 text-[11px] disabled:opacity-40 ${active ? "ring-2 ring-[#f2cf4a]" : ""}`}
    >
      <PieceIcon kind={kind} zoom={1} fit={50} />
      <span className="truncate">{furnitureCatalog[kind].name}</span>
      {count !== undefined && <span className="opacity-70">{`×${count}`}</span>}
    </button>
  );
}

export function DecorateTray({
  home,
  placing,
  onPick,
}: {
  home: GameHome;
  placing: FurnitureKind | null;
  onPick(kind: FurnitureKind): void;
}) {
  const owned = FurnitureKind.options.filter((kind) => (home.inventory[kind] ?? 0) > 0);
  return (
    <div className={trayClass} data-testid="decorate-tray">
      {owned.length === 0 ? (
        <p className="text-sm">Nenhum móvel ainda. Passe na Loja.</p>
      ) : (
        <div className="flex gap-1 overflow-x-auto">
          {owned.map((kind) => {
            const left = inStorage(home, kind);
            return (
              <KindButton
                key={kind}
                kind={kind}
                active={placing === kind}
                disabled={left <= 0}
                title={left <= 0 ? `${furnitureCatalog[kind].name}: todos já estão na cabana` : undefined}
                count={Math.max(0, left)}
                onPick={onPick}
              />
            );
          })}
        </div>
      )}
      <p className="text-xs opacity-80">
        Escolha uma peça e clique no chão. Clique num móvel da cabana pra girar, mover ou guardar.
      </p>
    </div>
  );
}

export function BuilderTray({
  items,
  placing,
  onPick,
  onReset,
  notify,
}: {
  items: readonly RoomItem[];
  placing: FurnitureKind | null;
  onPick(kind: FurnitureKind): void;
  onReset(): void;
  notify(text: string): void;
}) {
  const [search, setSearch] = useState("");
  const wanted = search.trim().toLowerCase();
  const kinds = FurnitureKind.options.filter((kind) =>
    furnitureCatalog[kind].name.toLowerCase().includes(wanted),
  );
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(placeCode(items));
      notify("Copiado: cole na função desse lugar em places.");
    } catch {
      notify("Não deu pra copiar.");
    }
  };
  const reset = async () => {
    const answer = await confirmDialog({
      title: "Desfazer tudo?",
      message: "O lugar volta a ser como está no código. O que foi construído aqui se perde.",
      confirmLabel: "Desfazer tudo",
    });
    if (answer === true) onReset();
  };
  return (
    <div className={trayClass} data-testid="builder-tray">
      <div className="flex gap-2">
        <input
          aria-label="Procurar peça"
          placeholder="Procurar peça"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
          className="min-w-0 flex-1 rounded-md bg-surface-2 px-2 py-1 text-sm"
        />
        <button
          type="button"
          title="Copia o lugar como código, pra colar em places"
          className="m2-press rounded-md px-3 py-1 text-sm ring-1 ring-white/20"
          onClick={() => void copy()}
        >
          Copiar
        </button>
        <button
          type="button"
          title="Volta o lugar ao que está no código"
          className="m2-press rounded-md px-3 py-1 text-sm ring-1 ring-white/20"
          onClick={() => void reset()}
        >
          Desfazer
        </button>
      </div>
      <div className="flex gap-1 overflow-x-auto">
        {kinds.map((kind) => (
          <KindButton key={kind} kind={kind} active={placing === kind} onPick={onPick} />
        ))}
      </div>
      <p className="text-xs opacity-80">
        Você está construindo este lugar: todo mundo vê na hora. Escolha uma peça e clique no chão, ou clique
        numa peça pra girar, mover ou tirar.
      </p>
    </div>
  );
}

export function PieceToolbar({
  piece,
  items,
  builder,
  scale,
  world,
  onChange,
  onDeselect,
}: {
  piece: RoomItem;
  items: readonly RoomItem[];
  builder: boolean;
  scale: number;
  world: GameWorld;
  onChange(items: RoomItem[]): void;
  onDeselect(): void;
}) {
  const anchor = world.anchorOf(piece);
  const top = (anchor.y - anchor.head - (isFlatKind(piece.kind) ? 10 : 8)) * scale - 6;
  const turn = (by: number) =>
    onChange(
      items.map((item) => (item.id === piece.id ? { ...item, rot: (((item.rot + by) % 4) + 4) % 4 } : item)),
    );
  const removable = !(builder && isNamedPiece(piece.id));
  return (
    <div
      className="m2-pop m2-solid pointer-events-auto absolute z-10 flex w-max gap-1 rounded-lg p-1 text-xs"
      style={{ left: anchor.x * scale, top, transform: "translate(-50%, -100%)" }}
      onPointerDown={(event) => event.stopPropagation()}
      data-testid="piece-toolbar"
    >
      {furnitureCatalog[piece.kind].turns && (
        <>
          <button type="button" className="m2-press rounded px-2 py-1" onClick={() => turn(1)}>
            Girar pra esquerda
          </button>
          <button type="button" className="m2-press rounded px-2 py-1" onClick={() => turn(-1)}>
            Girar pra direita
          </button>
        </>
      )}
      {removable && (
        <button
          type="button"
          className="m2-press rounded px-2 py-1"
          onClick={() => {
            onDeselect();
            onChange(items.filter((item) => item.id !== piece.id));
          }}
        >
          {builder ? "Tirar do lugar" : "Guardar no depósito"}
        </button>
      )}
    </div>
  );
}
