// The shape of one power of the game: what the fight does when it is cast (its rule), how it is drawn in the
// arena, how it sounds, and how the skill bar shows it. Each power is one file of this folder, listed once in
// registry.ts.
import type { LucideIcon } from "lucide-react";
import type { FightCat, FightState } from "../core/fight.ts";
import type { PowerRule } from "../core/power-book.ts";
import type { FightScene } from "../fight/draw/scene.ts";
import type { Actor } from "../render/compose.ts";

/** The game's sounds a power plays, each big for the user's own cast. */
export interface PowerSounds {
  powerSwingSound(big: boolean): void;
  summonSound(big: boolean): void;
  shadowsSound(big: boolean): void;
  shieldSound(big: boolean): void;
}

/** What a power's drawing reads: the fight's state, the cats in the room and the scene of this frame. */
export interface PowerStage {
  readonly fight: FightState;
  readonly scene: FightScene;
  cat(userId: string): FightCat | null;
}

export interface Power extends PowerRule {
  /** The skill bar's name of it. */
  readonly name: string;
  readonly icon: LucideIcon;
  sound(sounds: PowerSounds, big: boolean): void;
  /** Its drawings among the room's actors this frame, each at its depth. */
  actors(stage: PowerStage): readonly Actor[];
}
