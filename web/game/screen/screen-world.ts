// The world a room is drawn in: what its walks, doors, hits and boss events send and show, and the arena's layer
// where the place is an arena.
import { placeFor } from "../core/places.ts";
import { ArenaLayer } from "../fight/arena-layer.ts";
import { framePresenter } from "../render/frame-presenter.ts";
import { GameWorld, type WorldEvent, type WorldOptions } from "../world/game-world.ts";
import { bossEvent } from "./screen-arena.ts";
import type { ScreenPorts, Stage } from "./screen-state.ts";

export const FALL_NOTICE = "Seu gato caiu! Voltou pra entrada, inteiro de novo.";

const prefersReducedMotion = (): boolean =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

export interface RoomWorld {
  world: GameWorld;
  arena: ArenaLayer | null;
}

export function makeRoomWorld(
  ports: ScreenPorts,
  stage: Stage,
  at: { ownId: string; festive: boolean; room: string },
  notify: (text: string) => void,
): RoomWorld {
  const options: WorldOptions = {
    canvas: stage.canvas,
    surface: framePresenter(stage.canvas),
    overlay: stage.overlay,
    selfId: at.ownId,
    festive: at.festive,
    seed: at.room,
  };
  const world = ports.makeWorld ? ports.makeWorld(options) : new GameWorld(options);
  world.events.subscribe((event) => tellService(ports, event, notify));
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
    events: world.events,
  });
  arena.setDanger(true);
  world.setFightLayer(arena);
  return { world, arena };
}

/** What the room's moves, hits and boss moments send to the service, play and tell the user. */
function tellService(ports: ScreenPorts, event: WorldEvent, notify: (text: string) => void): void {
  switch (event.type) {
    case "walked":
      ports.send({ t: "dravon:move", d: { x: event.x, y: event.y } });
      return;
    case "warped":
      ports.send({ t: "dravon:move", d: { x: event.x, y: event.y, warp: true } });
      ports.sounds.warpSound(true);
      return;
    case "door":
      ports.send({ t: "dravon:move", d: { x: event.x, y: event.y, door: true } });
      return;
    case "hits":
      ports.send({ t: "arena:hit", d: { hits: event.hits } });
      return;
    case "fell":
      ports.send({ t: "dravon:move", d: { x: event.x, y: event.y, door: true } });
      notify(FALL_NOTICE);
      return;
    case "gate":
      ports.send({ t: "arena:advance", d: {} });
      return;
    case "boss":
      bossEvent(event.event, ports.sounds, notify);
      return;
    default:
      return;
  }
}
