// The screen's side of an arena: what the monsters' frames change in its pills and bars, and the boss's sounds and
// warnings.
import { arenaBoss } from "../core/catalogues.ts";
import type { ArenaLayer } from "../fight/arena-layer.ts";
import type { GameRoomFrame } from "../protocol/frames.ts";
import type { GameSounds } from "../sounds/game-sounds.ts";

/** What the screen says when the boss begins a long attack. */
export const bossWarnings: Record<string, string> = {
  "beam-warn": "Raio! Ele gira e depois volta: fique fora do caminho dele.",
  "pulse-warn": "Ondas de fogo! Passe pela abertura de cada uma.",
  "hunt-warn": "Ele mirou em você: não pare de andar!",
};

export interface ArenaShown {
  /** The arena's stage, whether it is cleared, its monsters and whether a boss is up. */
  arena: { stage: number; cleared: boolean; count: number; bossUp: boolean };
  /** The boss's life while one is up. */
  boss: { life: number; max: number } | null;
}

/** An arena frame: the layer takes it, and the answer is what the screen shows after it. */
export function reactToArenaFrame(
  frame: Extract<GameRoomFrame, { t: "arena:state" | "arena:hurt" }>,
  layer: ArenaLayer,
  shown: ArenaShown,
  ports: { notify(text: string): void; sounds: Pick<GameSounds, "hitSound"> },
): ArenaShown {
  if (frame.t === "arena:state") {
    const { monsters, boss, stage, cleared } = frame.d;
    layer.setMonsters(monsters, boss);
    layer.setGate(stage === 0 ? null : cleared ? "open" : "shut");
    if (stage > 0 && stage !== shown.arena.stage) layer.restoreLife();
    if (stage > 0 && cleared && !(shown.arena.cleared && shown.arena.stage === stage))
      ports.notify("Fase limpa! O portão do fundo abriu.");
    const bossLife = layer.bossLife();
    return { arena: { stage, cleared, count: monsters.length, bossUp: !!bossLife }, boss: bossLife };
  }
  const outcomes = layer.hurtMonsters(frame.d.hits, frame.d.by);
  const kills = outcomes.filter((outcome) => outcome.killed);
  ports.sounds.hitSound(kills.length > 0);
  const boss = layer.bossLife();
  if (shown.boss && !boss) ports.notify(`${arenaBoss.name} caiu!`);
  const bossKilled = kills.some((outcome) => outcome.foe.kind === "boss");
  const count = Math.max(0, shown.arena.count - kills.length + (bossKilled ? 1 : 0));
  return { boss, arena: { ...shown.arena, count, bossUp: !!boss } };
}

/** A boss event: its warning, if it has one, and its sound. */
export function bossEvent(
  event: string,
  sounds: Pick<GameSounds, "blowSound" | "meteorWarningSound" | "beamSound" | "pulseSound">,
  notify: (text: string) => void,
): void {
  const warning = bossWarnings[event];
  if (warning) notify(warning);
  if (event === "blow") sounds.blowSound();
  else if (event === "meteors" || event === "hunt") sounds.meteorWarningSound();
  else if (event === "beam") sounds.beamSound();
  else if (event === "pulse") sounds.pulseSound();
}
