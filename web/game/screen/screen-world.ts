// The world a room is drawn in: what its walks, doors, hits and boss events send and show, and the arena's layer
// where the place is an arena.
import { placeFor } from "../core/places.ts";
import type { RoomItem } from "../core/records.ts";
import { ArenaLayer } from "../fight/arena-layer.ts";
import { framePresenter } from "../render/frame-presenter.ts";
import { GameWorld, type WorldOptions, type ZoomView } from "../world/game-world.ts";
import { bossEvent } from "./screen-arena.ts";
import type { ScreenPorts, Stage } from "./screen-state.ts";

export const FALL_NOTICE = "Seu gato caiu! Voltou pra entrada, inteiro de novo.";

const prefersReducedMotion = (): boolean =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

/** What the screen does with the world's events. */
export interface WorldHandlers {
  /** The own cat moves: the music panel closes. */
  moved(): void;
  decorateAt(x: number, y: number): void;
  inspect(piece: RoomItem): void;
  use(piece: RoomItem): void;
  zoomed(zoom: ZoomView): void;
  lifeChanged(life: number): void;
  notify(text: string): void;
}

export interface RoomWorld {
  world: GameWorld;
  arena: ArenaLayer | null;
}

export function makeRoomWorld(
  ports: ScreenPorts,
  stage: Stage,
  at: { ownId: string; festive: boolean; room: string },
  on: WorldHandlers,
): RoomWorld {
  const move = (d: { x: number; y: number; warp?: boolean; door?: boolean }) => {
    on.moved();
    ports.send({ t: "dravon:move", d });
  };
  const options: WorldOptions = {
    canvas: stage.canvas,
    surface: framePresenter(stage.canvas),
    overlay: stage.overlay,
    selfId: at.ownId,
    festive: at.festive,
    seed: at.room,
    onWalk: (x, y) => move({ x, y }),
    onWarp: (x, y) => {
      move({ x, y, warp: true });
      ports.sounds.warpSound(true);
    },
    onDoor: (x, y) => move({ x, y, door: true }),
    onDecorate: (x, y) => on.decorateAt(x, y),
    onInspect: (piece) => on.inspect(piece),
    onUse: (piece) => on.use(piece),
    onZoom: (zoom) => on.zoomed(zoom),
    onHit: (hits) => ports.send({ t: "arena:hit", d: { hits } }),
    onLife: (life) => on.lifeChanged(life),
    onFall: (x, y) => {
      ports.send({ t: "dravon:move", d: { x, y, door: true } });
      on.notify(FALL_NOTICE);
    },
    onGate: () => ports.send({ t: "arena:advance", d: {} }),
    onBoss: (event) => bossEvent(event, ports.sounds, on.notify),
  };
  const world = ports.makeWorld ? ports.makeWorld(options) : new GameWorld(options);
  const place = placeFor(at.room);
  world.setDanger(place?.arena === true);
  world.setDoorless(place?.doorless === true);
  if (!place?.arena) return { world, arena: null };
  const view = world.fightView();
  const arena = new ArenaLayer({
    world: view,
    selfId: at.ownId,
    now: view.now,
    random: ports.random ?? Math.random,
    reducedMotion: prefersReducedMotion,
    events: options,
  });
  arena.setDanger(true);
  world.setFightLayer(arena);
  return { world, arena };
}
