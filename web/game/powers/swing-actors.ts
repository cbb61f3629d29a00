// The sword's swing of the cats whose strike of the given power is running, drawn behind the cat while it is
// raised or when the cat faces away.
import type { PowerId } from "../core/enums.ts";
import { drawSwing } from "../fight/draw/powers.ts";
import { facingAway } from "../fight/draw/scene.ts";
import { SWING_MS } from "../fight/fight-rules.ts";
import type { Actor } from "../render/compose.ts";
import type { PowerStage } from "./power.ts";

export function swingActors(stage: PowerStage, power: PowerId): Actor[] {
  const { fight, scene } = stage;
  const actors: Actor[] = [];
  for (const [userId, strike] of fight.strikes) {
    if (strike.power !== power) continue;
    const cat = stage.cat(userId);
    if (!cat) continue;
    const h = (scene.now - strike.at) / SWING_MS;
    if (h < 0 || h >= 1) continue;
    const behind = facingAway(cat.facing) || h < 0.2;
    actors.push({
      depth: cat.x + cat.y + (behind ? 0.49 : 0.51),
      draw: (c) => drawSwing(c, scene, cat, h),
    });
  }
  return actors;
}
