// The fight drawn in the world: foes, the boss and its attacks, powers, minions, sparks, numbers, the gate and the
// player's hurt flash, over the fight state of the room. The world hands its canvas to the layer's hooks, which
// put the drawings of draw/ in their order; the layer keeps only what drawing needs besides that state.
import { beatHits, type BossPattern, type Point } from "../core/arena.ts";
import type { LayoutId, PowerId } from "../core/enums.ts";
import { FightState, type Foe, type HurtOutcome } from "../core/fight.ts";
import type { ArenaBoss, ArenaMonster } from "../core/records.ts";
import { powerBook, powers } from "../powers/registry.ts";
import type { Actor } from "../render/compose.ts";
import { lightStampSteps, type Light, type LightKind } from "../render/light.ts";
import type { FightLayer, FightView } from "../world/game-world.ts";
import type { WorldEvents } from "../world/world-events.ts";
import { drawAttackMarks, drawBeam, drawSpecialUnder } from "./draw/boss-attacks.ts";
import {
  drawCut,
  drawHurtFlash,
  drawNumber,
  drawSlam,
  drawSparks,
  drawSummonCircle,
} from "./draw/effects.ts";
import {
  drawHunt,
  drawMeteor,
  drawMeteorShadow,
  drawQuake,
  fallingMeteors,
  METEOR_FALL_MS,
} from "./draw/falls.ts";
import { drawGate } from "./draw/gate.ts";
import { drawBolt } from "./draw/powers.ts";
import { facingSide, type FightScene } from "./draw/scene.ts";
import { tileStamp } from "./draw/shapes.ts";
import { drawFoe, drawMinion, type BossMood } from "./draw/units.ts";
import { SCREEN_HURT_MS, Shake, SWING_MS, type Spark } from "./fight-rules.ts";
import { warmFightSprites } from "./foe-sprites.ts";
import { PassingEffects } from "./passing-effects.ts";

export { beamTint, markAlpha } from "./draw/boss-attacks.ts";
export { tileStamp } from "./draw/shapes.ts";

export type FightWorld = FightView;

export interface ArenaLayerOptions {
  world: FightWorld;
  selfId: string;
  now: () => number;
  random: () => number;
  /** Whether the user asked for less motion: no screen shake then. */
  reducedMotion?: () => boolean;
  /** The world's channel, where the fight tells its hits, life, falls, the gate and the boss's moments. */
  events?: Pick<WorldEvents, "publish">;
}

/** Meteors (small and big), the boss and its beam light the room. */
const FIGHT_LIGHTS: readonly LightKind[] = [
  { reach: 20, colour: "#ff7a3c" },
  { reach: 30, colour: "#ff7a3c" },
  { reach: 48, colour: "#ff7a3c" },
  { reach: 60, colour: "#e5484d" },
];

export class ArenaLayer implements FightLayer {
  readonly fight: FightState;
  readonly shaker = new Shake();
  readonly effects: PassingEffects;
  readonly #o: ArenaLayerOptions;
  readonly #world: FightWorld;
  #bossDropAt = -Infinity;
  #marked: { key: string; tiles: Point[] } = { key: "", tiles: [] };

  constructor(options: ArenaLayerOptions) {
    // every sprite and tile image of a fight is made on entering the room, none in the middle of one
    warmFightSprites();
    for (const step of lightStampSteps(FIGHT_LIGHTS)) step();
    for (const colour of ["#e5484d", "#ff9a3c", "#ffe7d1", "#8ff0c8"]) void tileStamp(colour).canvas;
    this.#o = options;
    this.#world = options.world;
    const world = options.world;
    const events = options.events ?? { publish: () => undefined };
    this.effects = new PassingEffects({
      world,
      now: options.now,
      random: options.random,
      shake: (power, ms) => this.shake(power, ms),
    });
    const room = {
      get layout(): LayoutId {
        return world.geometry().layout;
      },
      get land(): number {
        return world.land();
      },
      canStandOn: (x: number, y: number) => world.canStandOn(x, y),
      arrivalNear: (tile: { x: number; y: number }) => world.arrivalNear(tile),
    };
    this.fight = new FightState({
      selfId: options.selfId,
      room,
      cats: { cat: (id) => world.cat(id), all: () => world.cats() },
      now: options.now,
      random: options.random,
      powers: powerBook,
      events: {
        hit: (hits) => events.publish({ type: "hits", hits }),
        life: (life) => events.publish({ type: "life", life }),
        fall: (x, y) => {
          world.placeSelf(x, y);
          events.publish({ type: "fell", x, y });
        },
        gate: () => events.publish({ type: "gate" }),
        boss: (event) => {
          if (event === "blow" || event === "pulse") this.#bossDropAt = options.now();
          if (event === "blow") this.effects.blow(this.fight.bossNow?.foe);
          events.publish({ type: "boss", event });
        },
        shake: (power, ms) => this.shake(power, ms),
        effect: (effect) => this.effects.effect(effect),
      },
    });
  }

  /** The sparks in the air and on the floor. */
  get sparks(): readonly Spark[] {
    return this.effects.sparks;
  }

  // --- world operations of the fight ---

  shake(power: number, ms: number): void {
    this.shaker.shake(power, ms, this.#o.now());
  }

  setMonsters(monsters: readonly ArenaMonster[], boss: ArenaBoss | null = null): void {
    this.fight.setMonsters(monsters, boss);
  }

  /** The service's answer to hits: new lives, damage numbers, and sparks for each hit and kill. */
  hurtMonsters(hits: readonly { id: string; life: number; damage: number }[], by: string): HurtOutcome[] {
    const outcomes = this.fight.hurtMonsters(hits);
    this.effects.hurt(outcomes, by === this.#o.selfId);
    return outcomes;
  }

  bossLife(): { life: number; max: number } | null {
    return this.fight.bossLife();
  }

  monsterCount(): number {
    return this.fight.monsterCount();
  }

  setDanger(on: boolean): void {
    this.fight.setDanger(on);
  }

  restoreLife(): void {
    this.fight.restoreLife();
  }

  setGate(state: "open" | "shut" | null): void {
    this.fight.setGate(state);
  }

  // --- hooks of the world ---

  cast(userId: string, power: PowerId | undefined, seed: number | undefined): boolean {
    return this.fight.cast(userId, power, seed) !== null;
  }

  removeCat(userId: string): void {
    this.fight.removeCat(userId);
  }

  catMoved(userId: string, x: number, y: number): void {
    this.fight.gatherMinions(userId, { x, y });
  }

  selfFaded(now: number): boolean {
    return this.fight.danger && now < this.fight.safeUntil;
  }

  /** The scene's shake offset this frame. */
  sceneOffset(now: number): Point {
    return this.shaker.offset(now, this.#o.random, this.#o.reducedMotion?.() ?? false);
  }

  /** A cat with a swing running holds its sword out and lunges a pixel toward its side. */
  catPose(userId: string, now: number): { weapon: boolean; dx: number } | null {
    const strike = this.fight.strikes.get(userId);
    const cat = this.#world.cat(userId);
    if (!strike || !cat) return null;
    const h = (now - strike.at) / SWING_MS;
    if (h < 0 || h >= 1) return null;
    return { weapon: true, dx: h > 0.16 && h < 0.6 ? facingSide(cat.facing) : 0 };
  }

  needsFullRate(now: number): boolean {
    const f = this.fight;
    return (
      f.foes.size > 0 ||
      f.strikes.size > 0 ||
      f.shields.size > 0 ||
      f.shadows.size > 0 ||
      f.summons.size > 0 ||
      f.waves.length > 0 ||
      f.bolts.length > 0 ||
      f.meteors.length > 0 ||
      f.hunts.length > 0 ||
      f.gate === "open" ||
      this.effects.running() ||
      this.shaker.running(now) ||
      now - f.hurtAt < SCREEN_HURT_MS
    );
  }

  update(_dt: number, now: number): void {
    this.fight.update();
    this.effects.update(now, this.fight);
  }

  /** The fight's own lights; their kinds are FIGHT_LIGHTS. */
  lights(now: number): readonly Light[] {
    const lights: Light[] = [];
    for (const meteor of this.fight.meteors) {
      if (meteor.landAt - now > METEOR_FALL_MS) continue;
      const c = this.#centre(meteor);
      lights.push({ x: c.x, y: c.y, reach: meteor.big ? 30 : 20, colour: "#ff7a3c" });
    }
    const boss = this.fight.bossNow?.foe;
    if (boss) {
      const c = this.#centre(boss.at);
      lights.push({ x: c.x, y: c.y - 30, reach: 48, colour: "#ff7a3c" });
    }
    const beam = this.fight.bossSpecial?.beam;
    if (beam?.live && boss) {
      const c = this.#centre(boss.at);
      lights.push({ x: c.x, y: c.y - 10, reach: 60, colour: "#e5484d" });
    }
    return lights;
  }

  // --- drawing ---

  #centre(at: Point): Point {
    return this.#world.geometry().tileCenter(at.x, at.y);
  }

  #scene(now: number): FightScene {
    return { geometry: this.#world.geometry(), now };
  }

  underActors(ctx: CanvasRenderingContext2D, now: number): void {
    const f = this.fight;
    const scene = this.#scene(now);
    if (f.gate) drawGate(ctx, scene, f.gate);
    const boss = f.bossNow;
    if (boss && boss.beat.attacks.length > 0)
      drawAttackMarks(ctx, scene, boss.beat, this.#hitTiles(boss.foe, boss.beat.attacks, boss.beat.beat));
    if (f.bossSpecial) drawSpecialUnder(ctx, scene, f.bossSpecial);
    for (const summon of f.summons.values()) {
      const owner = this.#world.cat(summon.owner);
      if (owner) drawSummonCircle(ctx, scene, summon, owner);
    }
    for (const slam of this.effects.slams) drawSlam(ctx, scene, slam);
    for (const quake of this.effects.quakes) drawQuake(ctx, scene, quake);
    for (const hunt of f.hunts) drawHunt(ctx, scene, hunt);
    for (const meteor of fallingMeteors(f.meteors, f.hunts, now)) drawMeteorShadow(ctx, scene, meteor);
  }

  actors(now: number): readonly Actor[] {
    const f = this.fight;
    const scene = this.#scene(now);
    const actors: Actor[] = [];
    for (const foe of f.foes.values()) {
      actors.push({
        depth: foe.at.x + foe.at.y + 0.5,
        draw: (c) => drawFoe(c, scene, foe, foe.kind === "boss" ? this.#bossMood(foe) : undefined),
      });
    }
    for (const summon of f.summons.values()) {
      const owner = this.#world.cat(summon.owner);
      for (const minion of summon.minions) {
        actors.push({
          depth: minion.x + minion.y + 0.5,
          draw: (c) => drawMinion(c, scene, summon, minion, owner),
        });
      }
    }
    const stage = { fight: f, scene, cat: (userId: string) => this.#world.cat(userId) };
    for (const power of Object.values(powers)) actors.push(...power.actors(stage));
    return actors;
  }

  afterActors(ctx: CanvasRenderingContext2D, now: number): void {
    const scene = this.#scene(now);
    for (const bolt of this.fight.bolts) {
      const foe = this.fight.foes.get(bolt.foeId);
      if (foe) drawBolt(ctx, scene, bolt, foe);
    }
    for (const cut of this.effects.cuts) drawCut(ctx, scene, cut);
    drawSparks(ctx, scene, this.effects.sparks);
  }

  overFlashes(ctx: CanvasRenderingContext2D, now: number): void {
    const f = this.fight;
    const scene = this.#scene(now);
    if (f.bossSpecial) drawBeam(ctx, scene, f.bossSpecial);
    for (const meteor of fallingMeteors(f.meteors, f.hunts, now)) drawMeteor(ctx, scene, meteor);
    for (const n of this.effects.flying) drawNumber(ctx, scene, n);
    drawHurtFlash(ctx, scene, f.hurtAt);
    ctx.globalAlpha = 1;
  }

  /** The boss's pose as the state has it now. */
  #bossMood(foe: Foe): BossMood {
    const now = this.fight.bossNow;
    return {
      beat: now?.foe === foe ? now.beat : null,
      special: this.fight.bossSpecial?.foe === foe,
      droppedAt: this.#bossDropAt,
    };
  }

  #hitTiles(foe: Foe, attacks: readonly BossPattern[], beat: number): Point[] {
    // the same tiles all through a beat: found once
    const key = `${foe.id}|${foe.born}|${beat}`;
    if (this.#marked.key === key) return this.#marked.tiles;
    const g = this.#world.geometry();
    const tiles: Point[] = [];
    this.#marked = { key, tiles };
    for (let y = 0; y < g.rows; y++)
      for (let x = 0; x < g.cols; x++)
        if (this.#world.canStandOn(x, y) && beatHits(attacks, foe, beat, x, y)) tiles.push({ x, y });
    return tiles;
  }
}
