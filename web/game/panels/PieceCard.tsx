// A piece's small card at the piece: its name, rarity and text, and the story's action when there is one.
import { useEffect, useRef } from "react";
import { furnitureCatalog } from "../core/catalogues.ts";
import type { FurnitureKind } from "../core/enums.ts";
import { Rarity } from "./Rarity.tsx";
import { useDismiss } from "./use-dismiss.ts";

export function PieceCard({
  kind,
  left,
  top,
  action,
  onClose,
}: {
  kind: FurnitureKind;
  left: number;
  top: number;
  action?: { label: string; run(): void };
  onClose(): void;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useDismiss(ref, onClose);
  const spec = furnitureCatalog[kind];
  const focus = useRef<HTMLButtonElement>(null);
  useEffect(() => focus.current?.focus(), []);
  return (
    <div
      ref={ref}
      className="mv-dravon-menu pointer-events-auto"
      style={{ left, top }}
      onPointerDown={(event) => event.stopPropagation()}
      data-testid="piece-card"
    >
      <div className="mv-dravon-menu-box flex flex-col gap-1 p-2 text-xs">
        <b className="text-sm">{spec.name}</b>
        <Rarity rarity={spec.rarity} limited={spec.limited} />
        <p className="opacity-80">{spec.about}</p>
        {action && (
          <button
            ref={focus}
            type="button"
            className="m2-primary m2-press mt-1 rounded-md px-2 py-1 text-xs font-semibold"
            onClick={action.run}
          >
            {action.label}
          </button>
        )}
      </div>
    </div>
  );
}
