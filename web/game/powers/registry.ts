// Every power of the game, one line each: the fight, the arena's drawing, the sounds and the skill bar read them
// here. A power missing from the list, or a record missing a piece, does not compile.
import type { PowerId } from "../core/enums.ts";
import { PowerBook } from "../core/power-book.ts";
import type { Power, PowerSounds } from "./power.ts";
import { shadows } from "./shadows.ts";
import { shield } from "./shield.ts";
import { slash } from "./slash.ts";
import { summon } from "./summon.ts";
import { wave } from "./wave.ts";

export const powers: Readonly<Record<PowerId, Power>> = { wave, summon, shadows, slash, shield };

export const powerBook = new PowerBook(powers);

/** The sound of a power: big for the user's own; none when the power is not told. */
export function playPowerSound(sounds: PowerSounds, power: PowerId | undefined, big: boolean): void {
  if (power) powers[power].sound(sounds, big);
}
