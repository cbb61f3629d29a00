// The monarch's company of the dead: a necromancer's band that fights beside the cat. Its minions are drawn with
// every summon's, by the arena layer.
import { Skull } from "lucide-react";
import type { Power } from "./power.ts";

export const summon: Power = {
  id: "summon",
  name: "Companhia dos mortos",
  icon: Skull,
  cooldownMs: 1200,
  slots: { monarch: 2, umbra: 2 },
  cast: (on) => on.summon("necromancer"),
  sound: (sounds, big) => sounds.summonSound(big),
  actors: () => [],
};
