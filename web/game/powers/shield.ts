// Gerald's golden dome, which takes the next hits for a while.
import { Shield } from "lucide-react";
import { drawShield } from "../fight/draw/powers.ts";
import type { Actor } from "../render/compose.ts";
import type { Power } from "./power.ts";

export const shield: Power = {
  id: "shield",
  name: "Escudo",
  icon: Shield,
  cooldownMs: 8000,
  slots: { gerald: 2 },
  cast: (on) => on.raiseShield(),
  sound: (sounds, big) => sounds.shieldSound(big),
  actors(stage) {
    const actors: Actor[] = [];
    for (const [userId, raised] of stage.fight.shields) {
      const cat = stage.cat(userId);
      if (cat)
        actors.push({ depth: cat.x + cat.y + 0.52, draw: (c) => drawShield(c, stage.scene, cat, raised) });
    }
    return actors;
  },
};
