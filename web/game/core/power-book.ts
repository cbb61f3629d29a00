// What the fight needs to know of each power, and which powers an outfit has, read off the powers' own records.
// The records sit above the fight (they also say how a power is drawn and heard); the fight is handed the book.
import type { SummonKind } from "./arena.ts";
import type { OutfitId, PowerId } from "./enums.ts";

/** A swing of the sword: the damage it does where it lands, and whether it throws a flying cut. */
export interface Swing {
  damage: number;
  throwsWave: boolean;
}

/** What a cast can start in the fight, for the cat that casts. */
export interface PowerCast {
  swing(swing: Swing): void;
  raiseShield(): void;
  castShadows(): void;
  summon(kind: SummonKind): void;
}

/** The slot of the skill bar a power sits in; slot 1 is also Space. */
export type PowerSlot = 1 | 2 | 3 | 4;

export interface PowerRule {
  readonly id: PowerId;
  /** Milliseconds before the local user may cast it again. */
  readonly cooldownMs: number;
  /** The outfits that have it, and the slot it takes in each. */
  readonly slots: Partial<Record<OutfitId, PowerSlot>>;
  /** What the fight does when a cat casts it. */
  cast(on: PowerCast): void;
}

export class PowerBook {
  readonly #rules: Readonly<Record<PowerId, PowerRule>>;
  readonly #byOutfit = new Map<OutfitId, readonly PowerId[]>();

  constructor(rules: Readonly<Record<PowerId, PowerRule>>) {
    this.#rules = rules;
    const slotted = new Map<OutfitId, { power: PowerId; slot: number }[]>();
    for (const rule of Object.values(rules)) {
      for (const [outfit, slot] of Object.entries(rule.slots) as [OutfitId, PowerSlot][]) {
        slotted.set(outfit, [...(slotted.get(outfit) ?? []), { power: rule.id, slot }]);
      }
    }
    for (const [outfit, list] of slotted) {
      this.#byOutfit.set(
        outfit,
        list.sort((a, b) => a.slot - b.slot).map((entry) => entry.power),
      );
    }
  }

  rule(power: PowerId): PowerRule {
    return this.#rules[power];
  }

  /** The powers of an outfit in slot order; the first is also bound to Space. */
  powersOf(look: { outfit?: OutfitId } | null | undefined): readonly PowerId[] {
    return (look?.outfit && this.#byOutfit.get(look.outfit)) || [];
  }
}
