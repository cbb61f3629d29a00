// The game screen's rules that need no React: the first visit, the speech bubble
// throttle, the note bucket, powers, the nearby piece and the room code a staff member copies.
import { furnitureCatalog, lightKinds } from "../core/catalogues.ts";
import type { PowerId, ThemeId } from "../core/enums.ts";
import { LOBBY_ID, isNamedPiece } from "../core/places.ts";
import { NOTE_BUCKET, NOTES_PER_SECOND, type GameHome, type RoomItem } from "../core/records.ts";
import type { StoryStep } from "../core/story.ts";
import { powers } from "../powers/registry.ts";
import { groundColour, snowOn } from "../render/floors.ts";

export const REACH = 1.9;
export const STORY_REACH = 2.2;
export const PENDING_MS = 8_000;
export const NOTICE_MS = 3_500;
export const BUBBLE_THROTTLE_MS = 4_000;
export const CANVAS_MARGIN = 64;
export const SPEECH_CUT = 120;
export const SEED_MAX = 2_147_483_647;

/** The keeper that gets a notice sign at the plaza, or none. */
export function keeperToMark(room: string, home: GameHome | null, signpostTalked: boolean): string | null {
  if (room !== LOBBY_ID || !home || (home.settled && home.kitTaken)) return null;
  if (home.settled) return "npc-stall";
  return signpostTalked ? "npc-board" : "npc-guide";
}

export type FirstVisit = "create-cat" | "guide" | null;

/**
 * What the first visit shows by itself at the plaza, one at a time so none covers another: the beta welcome first
 * (drawn by its own card), then the cat's creation, then the guide's dialogue.
 */
export function firstVisit(o: {
  room: string;
  home: GameHome | null;
  entered: boolean;
  curtain: boolean;
  welcomed: boolean;
  catCreated: boolean;
  signpostTalked: boolean;
}): FirstVisit {
  if (o.room !== LOBBY_ID || !o.home || o.home.settled || !o.entered || o.curtain || !o.welcomed) return null;
  if (!o.catCreated) return "create-cat";
  return o.signpostTalked ? null : "guide";
}

/** At most one speech bubble per user every 4 s. */
export class BubbleThrottle {
  readonly #last = new Map<string, number>();
  allow(userId: string, now: number): boolean {
    const last = this.#last.get(userId);
    if (last !== undefined && now - last < BUBBLE_THROTTLE_MS) return false;
    this.#last.set(userId, now);
    return true;
  }
}

/** 16 notes, refilled at 10 a second: bursts pass, a steady stream is thinned to the refill rate. */
export class NoteBucket {
  notes = NOTE_BUCKET;
  refilledAt = 0;
  take(now: number): boolean {
    this.notes = Math.min(NOTE_BUCKET, this.notes + ((now - this.refilledAt) / 1000) * NOTES_PER_SECOND);
    this.refilledAt = now;
    if (this.notes < 1) return false;
    this.notes -= 1;
    return true;
  }
}

/** A power may be cast once its cooldown has passed since its last cast. */
/** The dungeon pill's words after "Fase N". */
export function stageState(arena: { cleared: boolean; count: number; bossUp: boolean }): string {
  if (arena.cleared) return "portão aberto";
  if (arena.bossUp) return "chefe";
  return `${arena.count} ${arena.count === 1 ? "bicho" : "bichos"}`;
}

export const powerReady = (power: PowerId, lastCast: number | undefined, now: number): boolean =>
  lastCast === undefined || now - lastCast >= powers[power].cooldownMs;

export const strikeSeed = (random: () => number = Math.random): number =>
  Math.min(SEED_MAX - 1, Math.floor(random() * SEED_MAX));

export type Interaction = "talk" | "play" | "use" | "sit" | "light" | "none";

export function interactionOf(piece: Pick<RoomItem, "kind">): Interaction {
  const spec = furnitureCatalog[piece.kind];
  if (spec.npc) return "talk";
  if (spec.instrument) return "play";
  if (spec.station) return "use";
  if (spec.seat !== undefined) return "sit";
  if (lightKinds.includes(piece.kind)) return "light";
  return "none";
}

export function interactionLabel(kind: Interaction, o: { lit: boolean; taken: boolean }): string {
  switch (kind) {
    case "talk":
      return "Falar";
    case "sit":
      return o.taken ? "Ocupado" : "Sentar";
    case "use":
      return "Usar";
    case "play":
      return "Tocar";
    case "light":
      return o.lit ? "Apagar" : "Acender";
    case "none":
      return "";
  }
}

/** The interactive piece nearest to the cat within reach, skipping the seat it sits on. */
export function nearbyPiece(
  items: readonly RoomItem[],
  at: { x: number; y: number } | null,
): RoomItem | null {
  if (!at) return null;
  let best: RoomItem | null = null;
  let bestDistance = Infinity;
  for (const item of items) {
    const kind = interactionOf(item);
    if (kind === "none") continue;
    const distance = Math.hypot(item.x - at.x, item.y - at.y);
    if (distance > REACH || (kind === "sit" && distance < 0.3)) continue;
    if (distance < bestDistance) {
      best = item;
      bestDistance = distance;
    }
  }
  return best;
}

/** The place's pieces as the builder's calls; texts are quoted as JSON, so no id or kind can break the code. */
export function placeCode(items: readonly RoomItem[]): string {
  return items
    .map((item) => {
      const rot = item.rot !== 0 ? `, ${item.rot}` : "";
      const at = `${JSON.stringify(item.kind)}, ${item.x}, ${item.y}${rot}`;
      return isNamedPiece(item.id) ? `named(${JSON.stringify(item.id)}, ${at});` : `put(${at});`;
    })
    .join("\n");
}

/** The story's button on a piece's card: a use or leave step of this room whose item is the piece. */
export function pieceStoryAction(step: StoryStep | null, pieceId: string, room: string): string | null {
  if (!step || (step.kind !== "use" && step.kind !== "leave")) return null;
  return step.item === pieceId && step.place === room ? (step.action ?? null) : null;
}

export type BottomControl = "explore" | "news" | "instrument" | "builder" | "decorate" | "speech";

/** The one thing shown over the bottom of the stage: a panel that fills it, a tray, or the speech box. */
export function bottomControl(o: {
  panel: string | null;
  playing: boolean;
  decorating: boolean;
  builderMode: boolean;
  mine: boolean;
}): BottomControl | null {
  if (o.panel === "explore" || o.panel === "news") return o.panel;
  if (o.panel === "music") return o.playing ? "instrument" : null;
  if (o.decorating) return o.builderMode ? "builder" : o.mine ? "decorate" : null;
  return "speech";
}

/** The stage's colour around the room: the style sheet's for a cabin, the theme's ground for any other. */
export const stageGround = (theme: ThemeId, festive: boolean): string | undefined =>
  theme === "cabin" ? undefined : groundColour(theme, snowOn(festive, theme));
