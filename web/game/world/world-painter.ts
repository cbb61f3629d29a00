// The world's frame: the backdrop made for the canvas's size, each cat's sprite, pose and lift, the cabin's door
// and gate, the fight's layers, the night's lights and the sky, put together by the room's compositor.
import { doorTile, landGate, type Tile } from "../core/catalogues.ts";
import { craftProgress } from "../core/rules.ts";
import type { Weather } from "../core/enums.ts";
import { catFrame, catSheetCell, catSprite } from "../look/cat-cache.ts";
import { CAT_HEIGHT, CAT_WIDTH, catFoot, type CatPose } from "../look/cat-sprite.ts";
import { backdropLayer, buildBackdrop, planBackdrop } from "../render/backdrop.ts";
import { composeRoomFrame, type Actor, type CatFigure, type Flash } from "../render/compose.ts";
import type { BackdropLayer } from "../render/figure.ts";
import { roomFloor, snowOn } from "../render/floors.ts";
import { houseExterior } from "../render/house.ts";
import type { Point } from "../render/iso.ts";
import { catLights, NightLayer, roomLights, themeDarkness, type Light } from "../render/light.ts";
import { dailyWeather, drawSky } from "../render/sky.ts";
import { drawActTool } from "./acts.ts";
import type { Crowd, WorldCat } from "./crowd.ts";
import type { FightLayer } from "./fight-hooks.ts";
import type { IdleSteps } from "./idle-steps.ts";
import type { RoomState } from "./room-state.ts";

/** What one frame shows besides the room and its cats. */
export interface FrameState {
  now: number;
  /** The wall clock, for the day's tint, weather and crafting. */
  wall: number;
  width: number;
  height: number;
  offset: Point;
  hover: Tile | null;
  flashes: readonly Flash[];
  weather: Weather | null;
  /** When the last bolt of a thunderstorm struck, on the world's clock. */
  boltAt: number | null;
  fight: FightLayer | null;
}

export class WorldPainter {
  readonly #room: RoomState;
  readonly #crowd: Crowd;
  readonly #seed: string;
  // the sprites of the room's scenery are made ahead of the frames that show them
  readonly #warm: IdleSteps;
  readonly #night = new NightLayer();
  #backdrop: BackdropLayer | null = null;
  #backdropKey = "";

  constructor(room: RoomState, crowd: Crowd, seed: string, warm: IdleSteps) {
    this.#room = room;
    this.#crowd = crowd;
    this.#seed = seed;
    this.#warm = warm;
  }

  /** Makes the backdrop for a canvas of this size, unless the one made already fits. */
  fitBackdrop(cw: number, ch: number): void {
    const { geometry: room, land, festive, theme } = this.#room;
    const plan = planBackdrop(cw, ch, room, land, this.#seed, festive, theme);
    if (plan.key === this.#backdropKey && this.#backdrop) return;
    this.#backdropKey = plan.key;
    const backdrop = buildBackdrop({
      width: plan.width,
      height: plan.height,
      room,
      at: plan.at,
      seed: this.#seed,
      festive,
      theme,
      land,
    });
    backdrop.image.seal();
    const layer = backdropLayer(backdrop, plan.at, festive, theme);
    this.#backdrop = layer;
    // the scenery sways through four frames
    this.#warm.add(
      layer.items.flatMap((item) =>
        [0, 1, 2, 3].map((frame) => () => void layer.sprite(item, frame).image.canvas),
      ),
    );
  }

  draw(ctx: CanvasRenderingContext2D, state: FrameState): void {
    const { now, wall, width, height, fight } = state;
    const room = this.#room;
    const geometry = room.geometry;
    const crowd = this.#crowd;
    const self = crowd.self;
    const outside = crowd.selfOutside();
    const darkness = themeDarkness[room.theme];
    const cats = [...crowd.values()];
    const actors: Actor[] = [...(fight?.actors?.(now) ?? [])];
    for (const cat of cats) {
      if (cat.act?.since == null || !crowd.shown(cat.x, cat.y)) continue;
      const act = cat.act;
      actors.push({
        depth: cat.x + cat.y + 0.55,
        draw: (c) => drawActTool(c, geometry.tileCenter(cat.x, cat.y), act.kind, cat.facing, now),
      });
    }
    const lights = (): Light[] => {
      const list = roomLights(geometry, room.theme, room.items, room.litOff, now, room.doorless);
      for (const cat of cats) list.push(...catLights(geometry, cat.x, cat.y, crowd.isSelf(cat)));
      list.push(...(fight?.lights?.(now) ?? []));
      return list;
    };
    const shake = fight?.sceneOffset?.(now) ?? { x: 0, y: 0 };
    const offset = { x: state.offset.x + shake.x, y: state.offset.y + shake.y };
    const frame = { width, height, offset };
    const weather = state.weather ?? dailyWeather(wall);
    const boltAt = state.boltAt === null ? null : wall - (now - state.boltAt);
    ctx.clearRect(0, 0, width, height);
    composeRoomFrame(ctx, {
      now,
      width,
      height,
      offset,
      backdrop: this.#backdrop,
      floor:
        outside && room.land > 0
          ? houseExterior(geometry, room.festive, room.theme)
          : roomFloor(geometry, snowOn(room.festive, room.theme), room.theme, room.doorless),
      geometry,
      items: room.items,
      joins: room.joins,
      frameOf: (piece) => room.frameOf(piece, now),
      shown: (x, y) => crowd.shown(x, y),
      self: self ? { x: self.x, y: self.y } : null,
      cats: cats.map((cat) => this.#catFigure(cat, now, fight)),
      hover: state.hover,
      selected: room.selectedId ? (room.piece(room.selectedId) ?? null) : null,
      ghost: room.ghost,
      flashes: state.flashes,
      marks: room.items.filter((i) => room.marks.has(i.id)),
      targets: room.items.filter((i) => room.targets.has(i.id)),
      badges: room.items.filter((i) => i.job && craftProgress(i.job, wall) >= 1),
      hooks: {
        underActors: (c) => {
          if (room.land > 0) this.#drawDoor(c, now, !outside);
          fight?.underActors?.(c, now);
        },
        actors,
        afterActors: fight?.afterActors ? (c) => fight.afterActors!(c, now) : undefined,
        lighting:
          darkness > 0 && !outside ? (c) => this.#night.draw(c, frame, darkness, lights()) : undefined,
        overFlashes: fight?.overFlashes ? (c) => fight.overFlashes!(c, now) : undefined,
        sky: (c) => drawSky(c, { width, height, now: wall, weather, boltAt }),
      },
    });
  }

  #catFigure(cat: WorldCat, now: number, fight: FightLayer | null): CatFigure {
    const moving = cat.path.length > 0 || cat.stride > now;
    const seat =
      !moving && Number.isInteger(cat.x) && Number.isInteger(cat.y)
        ? this.#room.grid.seatAt(cat.x, cat.y)
        : null;
    const pose: CatPose = moving ? (Math.floor(now / 140) % 2 ? "walk-b" : "walk-a") : seat ? "sit" : "stand";
    const back = cat.facing === "ne" || cat.facing === "nw";
    const flip = cat.facing === "sw" || cat.facing === "nw";
    const blink = !moving && (now / 1000 + cat.phase) % 4 < 0.14;
    let bob = 0;
    if (cat.act?.since != null) bob = Math.round(Math.abs(Math.sin(now / 150)) * 2);
    else if (cat.playing) bob = Math.round(Math.abs(Math.sin(now / 110)));
    const swing = fight?.catPose?.(cat.userId, now) ?? null;
    const frame = catFrame(now, moving);
    const weapon = swing?.weapon ?? false;
    const cell = catSheetCell(cat.look, pose, back, flip, blink, frame, weapon);
    const foot = catFoot(flip);
    const faded =
      this.#crowd.isSelf(cat) && (fight?.selfFaded?.(now) ?? false) && Math.floor(now / 70) % 2 === 1;
    return {
      x: cat.x,
      y: cat.y,
      image: cell?.image ?? catSprite(cat.look, pose, back, flip, blink, frame, weapon),
      source: cell ? { x: cell.x, y: cell.y, width: CAT_WIDTH, height: CAT_HEIGHT } : undefined,
      footX: foot.x - (swing?.dx ?? 0),
      footY: foot.y,
      lift: (seat?.height ?? 0) + bob,
      alpha: faded ? 0.4 : 1,
    };
  }

  #drawDoor(ctx: CanvasRenderingContext2D, now: number, inside: boolean): void {
    const room = this.#room.geometry;
    const gate = landGate(room.layout);
    const top = room.project(gate.x, gate.y);
    for (let row = 2; row <= 13; row++) {
      const u = (row < 8 ? row + 1 : 16 - row) * 2 - 4;
      if (u <= 0) continue;
      ctx.fillStyle = row % 3 === 0 ? "#8a5a34" : "#b07a48";
      ctx.fillRect(Math.round(top.x - u), Math.round(top.y + row), 2 * u, 1);
    }
    if (!inside || this.#room.decorating) return;
    const door = doorTile(room.layout);
    const at = room.project(door.x, door.y);
    ctx.globalAlpha = 0.45 + 0.25 * Math.sin(now / 420);
    ctx.fillStyle = "#f2cf4a";
    for (let r = 0; r < 16; r++) {
      const h = (r < 8 ? r + 1 : 16 - r) * 2;
      ctx.fillRect(at.x - h, at.y + r, 2, 1);
      ctx.fillRect(at.x + h - 2, at.y + r, 2, 1);
    }
    ctx.globalAlpha = 1;
  }
}
