// What the game screen shows and what it is given: the snapshot the view renders, the ports the page hands in, and
// the narrow view of the screen that its parts (decorating, pieces, play) work through.
import type { GatewayStatus } from "../../core/gateway-client.ts";
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
import type { InstrumentId, PowerId } from "../core/enums.ts";
import type { GameHome, RoomItem } from "../core/records.ts";
import type { GamePartyFrame, GamePayload, GameRoomFrame } from "../protocol/frames.ts";
import { emptyRoomView, type RoomView } from "../room/room-frames.ts";
import type { GameSounds } from "../sounds/game-sounds.ts";
import type { GameStore } from "../store/game-store.ts";
import type { GameWorld, WorldOptions, ZoomView } from "../world/game-world.ts";
import type { DecorSelection } from "./room-input.ts";
import type { FirstVisit } from "./screen-rules.ts";

export type Panel =
  | "music"
  | "station"
  | "inspect"
  | "stand"
  | "cat"
  | "bag"
  | "quests"
  | "party"
  | "shop"
  | "explore"
  | "news";

export interface ScreenSnapshot {
  room: string;
  view: RoomView;
  entered: boolean;
  /** The failure text the curtain shows with its retry, or none. */
  failed: string | null;
  status: string | null;
  zoom: ZoomView;
  panel: Panel | null;
  decorating: boolean;
  selection: DecorSelection;
  selectedId: string | null;
  carried: InstrumentId | null;
  notice: string | null;
  historyShown: boolean;
  /** The daily reward panel is open. */
  daily: boolean;
  curtain: { shown: boolean; since: number };
  navTarget: string | null;
  hovered: RoomItem | null;
  keeper: string | null;
  visit: FirstVisit;
  muted: boolean;
  callCard: GamePayload<"party:called"> | null;
  castAt: Partial<Record<PowerId, number>>;
  /** The own cat's life in an arena. */
  life: number;
  /** The boss's life while one is up. */
  boss: { life: number; max: number } | null;
  /** The arena's stage, whether it is cleared, its monsters and whether a boss is up. */
  arena: { stage: number; cleared: boolean; count: number; bossUp: boolean };
  /** Note names in letters instead of solfège. */
  letters: boolean;
  world: GameWorld | null;
}

export interface ScreenPorts {
  send(frame: OutgoingFrame): boolean;
  subscribeRoom(listener: (frame: GameRoomFrame) => void): () => void;
  subscribeParty(listener: (frame: GamePartyFrame) => void): () => void;
  store: GameStore;
  sounds: GameSounds;
  /** The story switch. */
  story: boolean;
  partyWidget: { enabled: boolean; emit(visible: boolean): void };
  now(): number;
  random?(): number;
  makeWorld?(options: WorldOptions): GameWorld;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(timer: unknown): void;
}

export interface SessionInputs {
  ownId: string;
  status: GatewayStatus;
  festive: boolean;
}

export interface Stage {
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  size(): { width: number; height: number };
}

/** The screen as its parts see it: its snapshot, the world and home of the moment, and its notices. */
export interface ScreenCore {
  readonly ports: ScreenPorts;
  get(): ScreenSnapshot;
  set(change: Partial<ScreenSnapshot>): void;
  world(): GameWorld | null;
  home(): GameHome | null;
  ownId(): string;
  /** The room shown is the own cabin. */
  mine(): boolean;
  builderMode(): boolean;
  notify(text: string): void;
}

export const noArena = (): ScreenSnapshot["arena"] => ({ stage: 0, cleared: false, count: 0, bossUp: false });

export function initialSnapshot(now: number, muted: boolean): ScreenSnapshot {
  return {
    room: "",
    view: emptyRoomView(""),
    entered: false,
    failed: null,
    status: null,
    zoom: { scale: 2, min: 1, max: 6, fit: 2 },
    panel: null,
    decorating: false,
    selection: null,
    selectedId: null,
    carried: null,
    notice: null,
    historyShown: false,
    daily: false,
    curtain: { shown: true, since: now },
    navTarget: null,
    hovered: null,
    keeper: null,
    visit: null,
    muted,
    callCard: null,
    castAt: {},
    life: 100,
    boss: null,
    arena: noArena(),
    letters: false,
    world: null,
  };
}
