// Gerald's sword stroke.
import { Sword } from "lucide-react";
import { skillDamage } from "../core/catalogues.ts";
import type { Power } from "./power.ts";
import { swingActors } from "./swing-actors.ts";

export const slash: Power = {
  id: "slash",
  name: "Golpe de espada",
  icon: Sword,
  cooldownMs: 320,
  slots: { gerald: 1 },
  cast: (on) => on.swing({ damage: skillDamage.slash.swing, throwsWave: false }),
  sound: (sounds, big) => sounds.powerSwingSound(big),
  actors: (stage) => swingActors(stage, "slash"),
};
