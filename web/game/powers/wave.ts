// The shadow outfit's flying cut: a swing that throws a cut flying over the floor.
import { Sword } from "lucide-react";
import { skillDamage } from "../core/catalogues.ts";
import { drawWave } from "../fight/draw/powers.ts";
import { styleOf } from "../fight/draw/palette.ts";
import type { Actor } from "../render/compose.ts";
import type { Power } from "./power.ts";
import { swingActors } from "./swing-actors.ts";

export const wave: Power = {
  id: "wave",
  name: "Corte voador",
  icon: Sword,
  cooldownMs: 320,
  slots: { shadow: 1 },
  cast: (on) => on.swing({ damage: skillDamage.wave.swing, throwsWave: true }),
  sound: (sounds, big) => sounds.powerSwingSound(big),
  actors(stage) {
    const { fight, scene } = stage;
    const actors: Actor[] = fight.waves.map((flying) => ({
      depth: flying.x + flying.y + 0.55,
      draw: (c) => drawWave(c, scene, flying, styleOf(stage.cat(flying.by))),
    }));
    return [...actors, ...swingActors(stage, "wave")];
  },
};
