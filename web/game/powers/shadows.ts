// The monarch's shadows: they burst on the foes around the cat and leave soldiers of shadow behind.
import { Flame } from "lucide-react";
import { drawShadows } from "../fight/draw/powers.ts";
import type { Actor } from "../render/compose.ts";
import type { Power } from "./power.ts";

export const shadows: Power = {
  id: "shadows",
  name: "Soldados de sombra",
  icon: Flame,
  cooldownMs: 900,
  slots: { monarch: 1, umbra: 1 },
  cast(on) {
    on.castShadows();
    on.summon("soldier");
  },
  sound: (sounds, big) => sounds.shadowsSound(big),
  actors(stage) {
    const actors: Actor[] = [];
    for (const [userId, cast] of stage.fight.shadows) {
      const cat = stage.cat(userId);
      if (!cat) continue;
      const scene = stage.scene;
      actors.push({ depth: cat.x + cat.y + 0.48, draw: (c) => drawShadows(c, scene, cat, cast.at, false) });
      actors.push({ depth: cat.x + cat.y + 0.53, draw: (c) => drawShadows(c, scene, cat, cast.at, true) });
    }
    return actors;
  },
};
