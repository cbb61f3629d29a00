// What the user's keys and decorating clicks mean in a room, apart from the screen that carries them out.
import type { FurnitureKind } from "../core/enums.ts";
import { furnitureCatalog } from "../core/catalogues.ts";
import { userPieceId } from "../core/rules.ts";
import type { GameHome, RoomItem } from "../core/records.ts";
import { inStorage } from "../store/game-store.ts";

export const PLACE_REFUSED = "Não dá pra colocar aí.";

export type DecorSelection = { id: string } | { kind: FurnitureKind } | null;

export interface DecorateContext {
  /** The editable pieces; none outside the own cabin and builder mode. */
  items: readonly RoomItem[] | null;
  validate(items: readonly RoomItem[]): boolean;
  /** The own cabin's home, whose storage ends the placing of a kind. */
  home: GameHome | null;
  now: number;
  random?: () => number;
}

export interface DecorateOutcome {
  selection: DecorSelection;
  save?: RoomItem[];
  notice?: string;
}

/** The piece a click on a tile means: the first that is not flat, or else the first there. */
export function pieceOnTile(items: readonly RoomItem[], x: number, y: number): RoomItem | null {
  const here = items.filter((item) => item.x === x && item.y === y);
  return here.find((item) => !furnitureCatalog[item.kind].flat) ?? here[0] ?? null;
}

export function decorateClick(
  selection: DecorSelection,
  x: number,
  y: number,
  c: DecorateContext,
): DecorateOutcome {
  const items = c.items;
  if (!items) return { selection };
  if (selection && "kind" in selection) {
    const placed: RoomItem = { id: userPieceId(c.now, c.random), kind: selection.kind, x, y, rot: 0 };
    const next = [...items, placed];
    if (!c.validate(next)) return { selection, notice: PLACE_REFUSED };
    const last = c.home !== null && inStorage(c.home, selection.kind) <= 1;
    return { selection: last ? null : selection, save: next };
  }
  const under = pieceOnTile(items, x, y);
  if (selection) {
    const picked = items.find((item) => item.id === selection.id);
    if (!picked || (picked.x === x && picked.y === y)) return { selection: null };
    const moved = items.map((item) => (item.id === picked.id ? { ...item, x, y } : item));
    if (c.validate(moved)) return { selection, save: moved };
    if (under) return { selection: { id: under.id } };
    return { selection, notice: PLACE_REFUSED };
  }
  return { selection: under ? { id: under.id } : null };
}

export type KeyCommand =
  | { kind: "steer"; x: number; y: number }
  | { kind: "act" }
  | { kind: "history"; shown: boolean }
  | { kind: "speak" }
  | { kind: "inventory" }
  | { kind: "power"; slot: number }
  | { kind: "space" };

const steerKeys: Record<string, [number, number]> = {
  w: [0, -1],
  arrowup: [0, -1],
  s: [0, 1],
  arrowdown: [0, 1],
  a: [-1, 0],
  arrowleft: [-1, 0],
  d: [1, 0],
  arrowright: [1, 0],
};

export interface KeyLike {
  key: string;
  repeat: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  target: EventTarget | null;
}

/** Keys typed into a field belong to the field. */
export function typingInto(target: EventTarget | null): boolean {
  const element = target as HTMLElement | null;
  if (!element || typeof element.tagName !== "string") return false;
  const tag = element.tagName.toLowerCase();
  return tag === "input" || tag === "textarea" || tag === "select" || element.isContentEditable === true;
}

/** The keys held for steering and what each press and release asks of the room. */
export class RoomKeys {
  readonly #held = new Set<string>();

  #steer(): KeyCommand {
    let x = 0;
    let y = 0;
    for (const key of this.#held) {
      x += steerKeys[key][0];
      y += steerKeys[key][1];
    }
    return { kind: "steer", x: Math.sign(x), y: Math.sign(y) };
  }

  down(event: KeyLike): KeyCommand | null {
    if (event.ctrlKey || event.metaKey || event.altKey || typingInto(event.target)) return null;
    const key = event.key.toLowerCase();
    if (key in steerKeys) {
      if (event.repeat || this.#held.has(key)) return null;
      this.#held.add(key);
      return this.#steer();
    }
    if (event.repeat) return null;
    if (key === "e") return { kind: "act" };
    if (key === "z") return { kind: "history", shown: true };
    if (key === "enter") return { kind: "speak" };
    if (key === "i") return { kind: "inventory" };
    if (key === " ") return { kind: "space" };
    if (/^[1-9]$/.test(key)) return { kind: "power", slot: Number(key) };
    return null;
  }

  up(event: Pick<KeyLike, "key">): KeyCommand | null {
    const key = event.key.toLowerCase();
    if (key === "z") return { kind: "history", shown: false };
    if (!this.#held.delete(key)) return null;
    return this.#steer();
  }

  /** Blur and teardown: nothing is held any more. */
  release(): KeyCommand | null {
    if (this.#held.size === 0) return null;
    this.#held.clear();
    return { kind: "steer", x: 0, y: 0 };
  }
}

/** The power of a digit's slot: only slots 1 to 4, and only when the outfit has a power there. */
export function powerOfSlot<T>(powers: readonly T[], slot: number): T | null {
  if (slot < 1 || slot > 4) return null;
  return powers[slot - 1] ?? null;
}
