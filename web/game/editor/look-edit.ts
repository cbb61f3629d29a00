// The look editor's rules apart from React: the free colours held back while the picker moves, and which outfit
// clicks change the cat and which only preview.
import { baseOutfit, outfitForms } from "../core/catalogues.ts";
import type { OutfitId } from "../core/enums.ts";
import type { CatLook } from "../core/records.ts";

export const COLOUR_COMMIT_MS = 350;

export type FreeColour = "furColor" | "eyeColor";
export type Pending = Partial<Record<FreeColour, string>>;

/** The look shown: the given one with the picker's pending colours over it. */
export const editedLook = (look: CatLook, pending: Pending): CatLook => ({ ...look, ...pending });

export interface CommitTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
}

/**
 * Holds a free colour while the picker moves and commits the look once, 350 ms after the last change: dragging
 * across the picker would otherwise save a look on every step.
 */
export class ColourCommit {
  #timer: unknown = null;

  constructor(
    private readonly timers: CommitTimers,
    private readonly commit: (field: FreeColour, colour: string) => void,
  ) {}

  change(field: FreeColour, colour: string): void {
    this.cancel();
    this.#timer = this.timers.setTimeout(() => {
      this.#timer = null;
      this.commit(field, colour);
    }, COLOUR_COMMIT_MS);
  }

  cancel(): void {
    if (this.#timer !== null) this.timers.clearTimeout(this.#timer);
    this.#timer = null;
  }
}

/** The outfits with a card of their own: forms of another outfit are chosen in the inventory. */
export function outfitCards(all: readonly OutfitId[]): OutfitId[] {
  const forms = new Set(Object.values(outfitForms).flat());
  return all.filter((outfit) => !forms.has(outfit));
}

export interface OutfitClick {
  /** The look to commit, if any. */
  commit: CatLook | null;
  /** The outfit previewed after the click. */
  preview: OutfitId | null;
}

/** A click on an outfit card: a locked one only previews (a second click ends it); an owned one of a new base is worn. */
export function outfitClick(
  look: CatLook,
  outfit: OutfitId,
  owned: readonly OutfitId[],
  preview: OutfitId | null,
): OutfitClick {
  if (!owned.includes(outfit)) return { commit: null, preview: preview === outfit ? null : outfit };
  if (baseOutfit(outfit) === baseOutfit(look.outfit ?? "none")) return { commit: null, preview: null };
  const next: CatLook = { ...look, outfit };
  delete next.style;
  return { commit: next, preview: null };
}
