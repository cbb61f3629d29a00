// The HTML over the room, kept where the room is: each cat's name tag, the speech bubbles stacked over a cat, the
// short-lived note and coin labels, and the door hint near the own cat.
import type { InstrumentId } from "../core/enums.ts";
import type { CatLook, RoomItem } from "../core/records.ts";
import { catPortrait } from "../look/cat-cache.ts";
import type { PixelCanvas } from "../look/pixel-canvas.ts";
import { topHeight } from "../render/furniture-sprite.ts";
import type { Point } from "../render/iso.ts";
import type { Crowd, WorldCat } from "./crowd.ts";
import { doorHint, floatElement, noteElement, speechBubble, type Tracked } from "./overlay.ts";
import { DOOR_REACH, type Passages } from "./passages.ts";
import type { RoomState } from "./room-state.ts";

export const BUBBLE_MS = 7_000;
export const BUBBLE_FADE_MS = 600;
export const BUBBLES_MAX = 14;
export const BUBBLE_GAP = 4;
export const BUBBLE_UNMEASURED = 22;
export const NOTE_MS = 1_600;
export const FLOAT_MS = 1_400;

interface Bubble {
  userId: string;
  element: Tracked;
  born: number;
  lift: number;
}

interface Label {
  element: Tracked;
  until: number;
}

export interface OverlayOptions {
  /** The layer that moves with the room. */
  world: HTMLElement;
  room: RoomState;
  crowd: Crowd;
  passages: Passages;
  /** Screen pixels per room pixel. */
  scale(): number;
}

export class OverlayLayer {
  readonly #o: OverlayOptions;
  readonly #doc: Document;
  readonly #door: Tracked;
  #bubbles: Bubble[] = [];
  #labels: Label[] = [];

  constructor(options: OverlayOptions) {
    this.#o = options;
    this.#doc = options.world.ownerDocument;
    this.#door = doorHint(this.#doc);
    options.world.append(this.#door.element);
  }

  clear(): void {
    this.#bubbles = [];
    this.#labels = [];
  }

  say(cat: WorldCat, text: string, now: number): void {
    const scale = this.#o.scale();
    const element = speechBubble(this.#doc, cat.name, text, safePortrait(cat.look));
    const c = this.#o.room.geometry.tileCenter(cat.x, cat.y);
    element.style("left", `${c.x * scale}px`);
    element.style("top", `${(c.y - 44) * scale}px`);
    element.style("transform", "translate(-50%, calc(-100% - 0px))");
    this.#o.world.append(element.element);
    const height = element.element.offsetHeight || BUBBLE_UNMEASURED;
    for (const older of this.#bubbles) {
      if (older.userId !== cat.userId) continue;
      older.lift += height + BUBBLE_GAP;
      older.element.style("transform", `translate(-50%, calc(-100% - ${older.lift}px))`);
    }
    this.#bubbles.push({ userId: cat.userId, element, born: now, lift: 0 });
    while (this.#bubbles.length > BUBBLES_MAX) this.#bubbles.shift()!.element.remove();
  }

  /** A note over the piece played, or over the cat when the piece is not in the room. */
  note(
    piece: RoomItem | undefined,
    cat: WorldCat | undefined,
    instrument: InstrumentId,
    note: number,
    now: number,
  ): void {
    const room = this.#o.room.geometry;
    let at: Point | null = null;
    if (piece) {
      const c = room.tileCenter(piece.x, piece.y);
      at = { x: c.x, y: c.y - topHeight(piece.kind) - 4 };
    } else if (cat) {
      const c = room.tileCenter(cat.x, cat.y);
      at = { x: c.x, y: c.y - 36 };
    }
    if (!at) return;
    at.x += (((((note * 5) % 13) + 13) % 13) - 6) * 1.5;
    this.#label(noteElement(this.#doc, instrument, note), at, now + NOTE_MS);
  }

  float(piece: RoomItem, text: string, now: number): void {
    const c = this.#o.room.geometry.tileCenter(piece.x, piece.y);
    this.#label(floatElement(this.#doc, text), { x: c.x, y: c.y - 30 }, now + FLOAT_MS);
  }

  #label(element: Tracked, at: Point, until: number): void {
    const scale = this.#o.scale();
    element.style("left", `${at.x * scale}px`);
    element.style("top", `${at.y * scale}px`);
    this.#o.world.append(element.element);
    this.#labels.push({ element, until });
  }

  /** The bubbles shown now, oldest first, with their lift (tests). */
  bubbles(): { userId: string; lift: number; element: HTMLElement }[] {
    return this.#bubbles.map((b) => ({ userId: b.userId, lift: b.lift, element: b.element.element }));
  }

  update(now: number): void {
    const { crowd, room } = this.#o;
    const scale = this.#o.scale();
    const geometry = room.geometry;
    for (const cat of crowd.values()) {
      const c = geometry.tileCenter(cat.x, cat.y);
      const shown = crowd.shown(cat.x, cat.y);
      cat.tag.style("display", shown ? "" : "none");
      cat.tag.style(
        "transform",
        `translate(calc(${Math.round(c.x * scale)}px - 50%), ${Math.round((c.y + 3) * scale)}px)`,
      );
    }
    const kept: Bubble[] = [];
    for (const bubble of this.#bubbles) {
      const age = now - bubble.born;
      if (age >= BUBBLE_MS) {
        bubble.element.remove();
        continue;
      }
      kept.push(bubble);
      if (age >= BUBBLE_MS - BUBBLE_FADE_MS) bubble.element.style("opacity", "0");
      const cat = crowd.get(bubble.userId);
      if (!cat) continue;
      const c = geometry.tileCenter(cat.x, cat.y);
      bubble.element.style("left", `${c.x * scale}px`);
      bubble.element.style("top", `${(c.y - 44) * scale}px`);
      bubble.element.style("display", crowd.shown(cat.x, cat.y) ? "" : "none");
    }
    this.#bubbles = kept;
    this.#labels = this.#labels.filter((label) => {
      if (label.until > now) return true;
      label.element.remove();
      return false;
    });
    this.#updateDoorHint(scale);
  }

  #updateDoorHint(scale: number): void {
    const { crowd, room } = this.#o;
    const self = crowd.self;
    if (!self || room.land === 0 || room.decorating) {
      this.#door.style("display", "none");
      return;
    }
    const { inside, distance } = this.#o.passages.doorDistance(self);
    if (distance > DOOR_REACH) {
      this.#door.style("display", "none");
      return;
    }
    const door = room.doorOf(inside);
    const c = room.geometry.tileCenter(door.x, door.y);
    this.#door.text(inside ? "E  Entrar" : "E  Sair");
    this.#door.style("left", `${c.x * scale}px`);
    this.#door.style("top", `${(c.y - (inside ? 40 : 30)) * scale}px`);
    this.#door.style("display", "");
  }
}

function safePortrait(look: CatLook): PixelCanvas | null {
  try {
    return catPortrait(look);
  } catch {
    // a page without canvases still shows the words
    return null;
  }
}
