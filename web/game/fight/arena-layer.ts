// The fight drawn in the world: foes, the boss and its attacks, powers, minions, sparks, numbers, the gate and the
// player's hurt flash, over the fight state of the room. The world hands its canvas to the layer's hooks; the
// layer keeps only what drawing needs besides that state.
import {
  beamBackSweep,
  beamEnd,
  beatHits,
  type BeamState,
  type BossPattern,
  type MinionUnit,
  type Point,
} from "../core/arena.ts";
import { cabinLayouts } from "../core/catalogues.ts";
import type { LayoutId, MonsterKind, PowerId, SeatFacing } from "../core/enums.ts";
import {
  FightState,
  SHADOWS_MS,
  type BossEvent,
  type FightCat,
  type FightEffect,
  type Foe,
  type HurtOutcome,
} from "../core/fight.ts";
import type { ArenaBoss, ArenaMonster } from "../core/records.ts";
import { fillTile } from "../render/iso.ts";
import { PixelCanvas } from "../look/pixel-canvas.ts";
import type { Actor } from "../render/compose.ts";
import { lightStampSteps, type Light, type LightKind } from "../render/light.ts";
import type { FightLayer, FightView } from "../world/game-world.ts";
import {
  BOSS_RISE_MS,
  bossFrame,
  clamp01,
  digitPixels,
  easeOutCubic,
  FOE_DEATH_MS,
  FOE_HURT_MS,
  FOE_RISE_MS,
  healthFill,
  monsterFrame,
  NUMBER_MS,
  numberRise,
  SCREEN_HURT_MS,
  Shake,
  sparkAt,
  SWING_MS,
  type Spark,
} from "./fight-rules.ts";
import { foeSprite, sizeOfFoe, sizeOfUnit, unitSprite, warmFightSprites } from "./foe-sprites.ts";

export type FightWorld = FightView;

export interface ArenaEvents {
  onHit?(hits: { id: string; damage: number }[]): void;
  onLife?(life: number): void;
  onFall?(x: number, y: number): void;
  onGate?(): void;
  onBoss?(event: BossEvent): void;
}

export interface ArenaLayerOptions {
  world: FightWorld;
  selfId: string;
  now: () => number;
  random: () => number;
  /** Whether the user asked for less motion: no screen shake then. */
  reducedMotion?: () => boolean;
  events?: ArenaEvents;
}

interface BladeStyle {
  blade: string;
  tip: string;
  under: string;
  trail: readonly string[];
  spray?: readonly string[];
}

const RED: BladeStyle = {
  blade: "#c2182f",
  tip: "#ff6b7d",
  under: "#1c0a10",
  trail: ["#ffd0d6", "#ff4d67", "#8f0f24"],
  spray: ["#e11d48", "#c2182f", "#b3122a", "#7f0a1c", "#ff5a6e"],
};
const SILVER: BladeStyle = {
  blade: "#d8e0ea",
  tip: "#ffffff",
  under: "#1c1622",
  trail: ["#ffffff", "#e9dcff", "#a98bea"],
};
/** Meteors (small and big), the boss and its beam light the room. */
const FIGHT_LIGHTS: readonly LightKind[] = [
  { reach: 20, colour: "#ff7a3c" },
  { reach: 30, colour: "#ff7a3c" },
  { reach: 48, colour: "#ff7a3c" },
  { reach: 60, colour: "#e5484d" },
];

const styleOf = (cat: FightCat | null): BladeStyle => (cat?.look?.outfit === "shadow" ? RED : SILVER);

const NECRO = ["#d8ccff", "#8b5cf6", "#5b21b6"] as const;
const SOLDIERS = ["#cfe6ff", "#4f8cff", "#1f3fa0"] as const;
const CUT_STYLE: Record<MinionUnit, BladeStyle> = {
  soldier: { blade: "", tip: "", under: "#0b0c15", trail: SOLDIERS },
  mage: { blade: "", tip: "", under: "#09070f", trail: NECRO },
  blade: { blade: "", tip: "", under: "#09070f", trail: NECRO },
  giant: { blade: "", tip: "", under: "#09070f", trail: NECRO },
};

const DEATH_COLOURS: Record<MonsterKind | "boss", readonly string[]> = {
  zombie: ["#a83246", "#6d1a2a", "#5f7d58", "#9df0a4", "#a83246"],
  skeleton: ["#ecebe0", "#ecebe0", "#b9b6a3", "#ffffff"],
  slime: ["#4fc264", "#8ee89a", "#2f9550", "#e2ffe4"],
  boss: ["#ecebe0", "#ecebe0", "#b9b6a3", "#ff7a3c", "#e5b84a", "#7a1f33"],
};
const GOLD = ["#fff6d6", "#ffd66b", "#ffd66b", "#c98a1e"];
const BOLT_SPARKS = ["#d8ccff", "#8b5cf6", "#8b5cf6", "#5b21b6"];
const FIRE = ["#fff3c4", "#ffd27a", "#ffb347", "#ff7a3c", "#e5484d", "#b3261e", "#7a1f1a", "#4a1a1a"];

const SHIELD_MS = 4000;
const STRIKE_LANDS = 0.46;
const DRIP_MS = 45;
const WAVE_RANGE = 5;
const CUT_MS = 220;
const SLAM_MS = 320;
const QUAKE_MS = 420;
const METEOR_FALL_MS = 460;
const METEOR_HEIGHT = 190;
const BOLT_MS = 240;
const RISE_MS = 520;
const RISE_STAGGER_MS = 90;
const FADE_MS = 420;
const CIRCLE_MS = 900;
const GATE_HEIGHT = 38;
const TAU = Math.PI * 2;
const DEG = Math.PI / 180;

interface Flying {
  x: number;
  y: number;
  value: number;
  born: number;
  color: string;
}

const facingSide = (facing: SeatFacing): number => (facing === "se" || facing === "ne" ? 1 : -1);
const facingAway = (facing: SeatFacing): boolean => facing === "ne" || facing === "nw";

export class ArenaLayer implements FightLayer {
  readonly fight: FightState;
  readonly shaker = new Shake();
  sparks: Spark[] = [];
  flying: Flying[] = [];
  cuts: { x: number; y: number; born: number; unit: MinionUnit }[] = [];
  slams: { x: number; y: number; born: number }[] = [];
  quakes: { x: number; y: number; born: number; reach: number }[] = [];
  readonly #o: ArenaLayerOptions;
  readonly #world: FightWorld;
  #dripAt = new WeakMap<object, number>();
  #emberAt = 0;
  #bossDropAt = -Infinity;
  #sprayed = new WeakSet<object>();
  #marked: { key: string; tiles: Point[] } = { key: "", tiles: [] };

  constructor(options: ArenaLayerOptions) {
    // every sprite and tile image of a fight is made on entering the room, none in the middle of one
    warmFightSprites();
    for (const step of lightStampSteps(FIGHT_LIGHTS)) step();
    for (const colour of ["#e5484d", "#ff9a3c", "#ffe7d1", "#8ff0c8"]) void tileStamp(colour).canvas;
    this.#o = options;
    this.#world = options.world;
    const world = options.world;
    const events = options.events ?? {};
    const room = {
      get layout(): LayoutId {
        return world.geometry().layout;
      },
      get land(): number {
        return world.land();
      },
      canStandOn: (x: number, y: number) => world.canStandOn(x, y),
    };
    this.fight = new FightState({
      selfId: options.selfId,
      room,
      cats: { cat: (id) => world.cat(id), all: () => world.cats() },
      now: options.now,
      random: options.random,
      events: {
        hit: (hits) => events.onHit?.(hits),
        life: (life) => events.onLife?.(life),
        fall: (x, y) => {
          world.placeSelf(x, y);
          events.onFall?.(x, y);
        },
        gate: () => events.onGate?.(),
        boss: (event) => {
          if (event === "blow" || event === "pulse") this.#bossDropAt = options.now();
          if (event === "blow") this.#blowBurst();
          events.onBoss?.(event);
        },
        shake: (power, ms) => this.shake(power, ms),
        effect: (effect) => this.#effect(effect),
      },
    });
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
    const now = this.#o.now();
    const mine = by === this.#o.selfId;
    for (const { foe, damage, killed } of outcomes) {
      const c = this.#centre(foe.at);
      this.flying.push({
        x: c.x + Math.round((this.#o.random() * 2 - 1) * 4),
        y: c.y - 30,
        value: damage,
        born: now,
        color: mine ? "#ffe27a" : "#f4f1ff",
      });
      const count = killed ? (foe.kind === "boss" ? 70 : 18) : 4;
      this.#burst(c.x, c.y, 10, count, DEATH_COLOURS[foe.kind], killed ? 1.5 : 1, killed ? 0.3 : 0);
      if (killed && foe.kind === "boss") this.shake(3, 700);
    }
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
      this.sparks.length > 0 ||
      this.flying.length > 0 ||
      this.cuts.length > 0 ||
      this.slams.length > 0 ||
      this.quakes.length > 0 ||
      this.shaker.running(now) ||
      now - f.hurtAt < SCREEN_HURT_MS
    );
  }

  update(_dt: number, now: number): void {
    this.fight.update();
    for (const wave of this.fight.waves) {
      const last = this.#dripAt.get(wave) ?? now;
      if (now - last >= DRIP_MS || !this.#dripAt.has(wave)) {
        this.#dripAt.set(wave, now);
        const c = this.#centre(wave);
        const style = styleOf(this.#world.cat(wave.by));
        this.#spark(c.x, c.y, 9, 0, 0, 10 + this.#o.random() * 20, style.trail[1]!, 1);
      }
    }
    this.#embers(now);
    this.#beamSparks(now);
    this.sparks = this.sparks.filter((spark) => sparkAt(spark, now) !== null);
    this.flying = this.flying.filter((n) => now - n.born < NUMBER_MS);
    this.cuts = this.cuts.filter((cut) => now - cut.born < CUT_MS);
    this.slams = this.slams.filter((slam) => now - slam.born < SLAM_MS);
    this.quakes = this.quakes.filter((quake) => now - quake.born < QUAKE_MS);
    for (const [userId, strike] of this.fight.strikes) {
      if (this.#sprayed.has(strike) || now - strike.at < SWING_MS * STRIKE_LANDS) continue;
      this.#sprayed.add(strike);
      const cat = this.#world.cat(userId);
      if (cat && styleOf(cat) === RED) this.#spray(cat, now);
    }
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

  // --- effects of the state ---

  #effect(effect: FightEffect): void {
    const now = this.#o.now();
    switch (effect.type) {
      case "cut":
        this.cuts.push({ x: effect.x, y: effect.y, born: now, unit: effect.unit });
        return;
      case "slam":
        this.slams.push({ x: effect.x, y: effect.y, born: now });
        this.shake(1, 140);
        return;
      case "bolt-landed": {
        const c = this.#centre(effect);
        this.#burst(c.x, c.y, 12, 6, BOLT_SPARKS, 1, 0);
        return;
      }
      case "wave-ended": {
        if (!effect.blocked) return;
        const c = this.#centre(effect);
        this.#burst(c.x, c.y, 9, 14, SILVER.trail, 1, 0);
        return;
      }
      case "meteor": {
        const c = this.#centre(effect);
        this.quakes.push({ x: c.x, y: c.y, born: now, reach: effect.big ? 44 : 28 });
        this.#burst(c.x, c.y, 0, effect.big ? 14 : 8, FIRE.slice(0, 5), 1, 0.2);
        return;
      }
      case "shield-broke": {
        const cat = this.#world.cat(effect.userId);
        if (!cat) return;
        const c = this.#centre(cat);
        this.#burst(c.x, c.y, 15, 24, GOLD, 1.2, 0.2);
        return;
      }
      default:
        return;
    }
  }

  #blowBurst(): void {
    const boss = this.fight.bossNow?.foe;
    if (!boss) return;
    const c = this.#centre(boss.at);
    this.#burst(c.x, c.y, 4, 26, FIRE.slice(0, 5), 1.4, 0.2);
    this.quakes.push({ x: c.x, y: c.y, born: this.#o.now(), reach: 150 });
  }

  #spark(x: number, y: number, z: number, vx: number, vy: number, vz: number, color: string, size: number) {
    this.sparks.push({ x, y, z, vx, vy, vz, born: this.#o.now(), color, size });
  }

  /** Sparks thrown all around a point. */
  #burst(
    x: number,
    y: number,
    z: number,
    count: number,
    colours: readonly string[],
    speed: number,
    big: number,
  ) {
    const random = this.#o.random;
    for (let i = 0; i < count; i++) {
      const angle = random() * TAU;
      const v = (30 + random() * 70) * speed;
      this.#spark(
        x,
        y,
        z,
        Math.cos(angle) * v,
        Math.sin(angle) * v * 0.5,
        40 + random() * 80 * speed,
        colours[i % colours.length]!,
        random() < big ? 2 : 1,
      );
    }
  }

  /** The red blade's 22 drops from its tip at 130°. */
  #spray(cat: FightCat, now: number): void {
    const random = this.#o.random;
    const r = facingSide(cat.facing);
    const tip = this.#bladePoint(cat, 130, 13);
    const colours = RED.spray!;
    for (let i = 0; i < 22; i++) {
      const angle = (random() * 2 - 1) * 0.75;
      const speed = 34 + random() * 96;
      this.sparks.push({
        x: tip.x,
        y: tip.y + tip.lift,
        z: random() * tip.lift,
        vx: Math.cos(angle) * speed * r,
        vy: Math.sin(angle) * speed * 0.5,
        vz: 28 + random() * 78,
        born: now,
        color: colours[i % colours.length]!,
        size: random() < 0.22 ? 2 : 1,
      });
    }
  }

  #embers(now: number): void {
    const boss = this.fight.bossNow;
    if (!boss || boss.beat.blow || boss.beat.attacks.length === 0 || boss.beat.warn <= 0.4) {
      this.#emberAt = now;
      return;
    }
    const random = this.#o.random;
    const c = this.#centre(boss.foe.at);
    while (now - this.#emberAt >= 1000 / 30) {
      this.#emberAt += 1000 / 30;
      const angle = random() * TAU;
      this.#spark(
        c.x + Math.cos(angle) * 20,
        c.y + Math.sin(angle) * 10,
        2,
        0,
        0,
        30 + random() * 40,
        random() < 0.5 ? "#ff7a3c" : "#ffd27a",
        1,
      );
    }
  }

  #beamSparks(now: number): void {
    const special = this.fight.bossSpecial;
    if (!special?.beam?.live || Math.floor(now / 40) === Math.floor((now - 16) / 40)) return;
    const g = this.#world.geometry();
    for (const angle of special.beam.angles) {
      const end = beamEnd(special.foe.x, special.foe.y, angle, g.cols, g.rows);
      const c = this.#centre({
        x: special.foe.x + Math.cos(angle) * end,
        y: special.foe.y + Math.sin(angle) * end,
      });
      this.#burst(c.x, c.y, 10, 2, ["#ffb347", "#fff3c4"], 0.8, 0);
    }
  }

  // --- drawing ---

  #centre(at: Point): Point {
    return this.#world.geometry().tileCenter(at.x, at.y);
  }

  underActors(ctx: CanvasRenderingContext2D, now: number): void {
    this.#drawGate(ctx, now);
    this.#drawAttackMarks(ctx, now);
    this.#drawSpecialUnder(ctx, now);
    for (const summon of this.fight.summons.values()) {
      const since = now - summon.called;
      if (since >= CIRCLE_MS) continue;
      const owner = this.#world.cat(summon.owner);
      if (!owner) continue;
      const c = this.#centre(owner);
      const f = since / CIRCLE_MS;
      const colours = summon.kind === "soldier" ? SOLDIERS : NECRO;
      drawCircle(ctx, c.x, c.y, 6 + 12 * f, 1 - f, colours, now);
    }
    for (const slam of this.slams) {
      const f = (now - slam.born) / SLAM_MS;
      const c = this.#centre(slam);
      drawCircle(ctx, c.x, c.y, 5 + 20 * f, 1 - f, NECRO, now);
      drawCircle(ctx, c.x, c.y, 3 + 12 * f, 1 - f, NECRO, now);
    }
    for (const quake of this.quakes) this.#drawQuake(ctx, quake, now);
    for (const hunt of this.fight.hunts) this.#drawHunt(ctx, hunt, now);
    for (const meteor of this.#fallingMeteors(now)) this.#drawMeteorShadow(ctx, meteor, now);
  }

  actors(now: number): readonly Actor[] {
    const actors: Actor[] = [];
    for (const foe of this.fight.foes.values()) {
      actors.push({ depth: foe.at.x + foe.at.y + 0.5, draw: (c) => this.#drawFoe(c, foe, now) });
    }
    for (const summon of this.fight.summons.values()) {
      const owner = this.#world.cat(summon.owner);
      for (const minion of summon.minions) {
        actors.push({
          depth: minion.x + minion.y + 0.5,
          draw: (c) => this.#drawMinion(c, summon, minion, owner, now),
        });
      }
    }
    for (const wave of this.fight.waves) {
      actors.push({ depth: wave.x + wave.y + 0.55, draw: (c) => this.#drawWave(c, wave) });
    }
    for (const [userId, strike] of this.fight.strikes) {
      const cat = this.#world.cat(userId);
      if (!cat) continue;
      const h = (now - strike.at) / SWING_MS;
      if (h < 0 || h >= 1) continue;
      const behind = facingAway(cat.facing) || h < 0.2;
      actors.push({
        depth: cat.x + cat.y + (behind ? 0.49 : 0.51),
        draw: (c) => this.#drawSwing(c, cat, h),
      });
    }
    for (const [userId, raised] of this.fight.shields) {
      const cat = this.#world.cat(userId);
      if (cat)
        actors.push({ depth: cat.x + cat.y + 0.52, draw: (c) => this.#drawShield(c, cat, raised, now) });
    }
    for (const [userId, shadows] of this.fight.shadows) {
      const cat = this.#world.cat(userId);
      if (!cat) continue;
      actors.push({
        depth: cat.x + cat.y + 0.48,
        draw: (c) => this.#drawShadows(c, cat, shadows.at, now, false),
      });
      actors.push({
        depth: cat.x + cat.y + 0.53,
        draw: (c) => this.#drawShadows(c, cat, shadows.at, now, true),
      });
    }
    return actors;
  }

  afterActors(ctx: CanvasRenderingContext2D, now: number): void {
    for (const bolt of this.fight.bolts) this.#drawBolt(ctx, bolt, now);
    for (const cut of this.cuts) {
      const f = (now - cut.born) / CUT_MS;
      const c = this.#centre(cut);
      drawCrescent(ctx, c.x, c.y - 12, 1, 0, 6, CUT_STYLE[cut.unit], 1 - f, 0.7);
    }
    for (const spark of this.sparks) {
      const at = sparkAt(spark, now);
      if (!at) continue;
      ctx.fillStyle = spark.color;
      if (at.flying) {
        ctx.globalAlpha = 1;
        ctx.fillRect(Math.round(at.x), Math.round(at.y), spark.size, spark.size);
      } else {
        ctx.globalAlpha = at.alpha;
        ctx.fillRect(Math.round(at.x), Math.round(at.y), spark.size + 1, 1);
      }
    }
    ctx.globalAlpha = 1;
  }

  overFlashes(ctx: CanvasRenderingContext2D, now: number): void {
    this.#drawBeam(ctx, now);
    for (const meteor of this.#fallingMeteors(now)) this.#drawMeteor(ctx, meteor, now);
    for (const n of this.flying) {
      const { rise, alpha } = numberRise((now - n.born) / NUMBER_MS);
      const pixels = digitPixels(n.value);
      const x = Math.round(n.x);
      const y = Math.round(n.y - rise);
      ctx.globalAlpha = 0.85 * alpha;
      ctx.fillStyle = "#14101c";
      for (const p of pixels) ctx.fillRect(x + p.x + 1, y + p.y + 1, 1, 1);
      ctx.globalAlpha = alpha;
      ctx.fillStyle = n.color;
      for (const p of pixels) ctx.fillRect(x + p.x, y + p.y, 1, 1);
    }
    const t = now - this.fight.hurtAt;
    if (t >= 0 && t < SCREEN_HURT_MS) {
      // the room's hooks draw in room coordinates; the flash covers the whole canvas
      ctx.save();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.globalAlpha = 1;
      ctx.fillStyle = `rgba(229, 72, 77, ${(0.34 * (1 - t / SCREEN_HURT_MS)).toFixed(3)})`;
      ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
      ctx.restore();
    }
    ctx.globalAlpha = 1;
  }

  // --- foes ---

  #drawFoe(ctx: CanvasRenderingContext2D, foe: Foe, now: number): void {
    const c = this.#centre(foe.at);
    const size = sizeOfFoe(foe.kind);
    const age = now - foe.born;
    const isBoss = foe.kind === "boss";
    let lift = 0;
    let frame: number;
    if (isBoss) {
      const beat = this.fight.bossNow?.foe === foe ? this.fight.bossNow.beat : null;
      const special = this.fight.bossSpecial?.foe === foe;
      const late = !!beat && beat.attacks.length > 0 && !beat.blow && beat.warn > 0.5;
      frame = bossFrame(age, special || late);
      if (special) lift = 3;
      else if (late) lift = Math.round((beat!.warn - 0.5) * 10) + (Math.floor(now / 40) % 2);
      if (now - this.#bossDropAt < 200) lift -= 2;
      // a wide shadow of 9 rows
      ctx.fillStyle = "#000000";
      ctx.globalAlpha = 0.3;
      for (let r = 0; r < 9; r++) {
        const half = Math.round(22 * Math.sqrt(1 - ((r - 4) / 4.5) ** 2));
        ctx.fillRect(Math.round(c.x) - half, Math.round(c.y) - 4 + r, 2 * half, 1);
      }
      ctx.globalAlpha = 1;
    } else {
      frame = monsterFrame(foe.kind as MonsterKind, age, foe.lift);
      lift = Math.round(9 * foe.lift);
      const b = 6 - Math.round(2 * foe.lift);
      ctx.globalAlpha = 0.22;
      ctx.fillStyle = "#000000";
      ctx.fillRect(Math.round(c.x) - b, Math.round(c.y) - 1, 2 * b + 1, 2);
      ctx.globalAlpha = 1;
    }
    const mirror = !isBoss && foe.heading.x - foe.heading.y < 0;
    const hurt = foe.hurtAt !== null && now - foe.hurtAt < FOE_HURT_MS;
    const left = Math.round(c.x) - size.footX;
    const top = Math.round(c.y) - size.footY - lift;
    const riseMs = isBoss ? BOSS_RISE_MS : FOE_RISE_MS;
    if (foe.goneAt !== null) {
      const f = clamp01((now - foe.goneAt) / FOE_DEATH_MS);
      const white = f < (isBoss ? 0.3 : 0.25);
      const image = foeSprite(foe.kind, frame, mirror, white).canvas;
      const rows = isBoss ? Math.round(size.height * (1 - f)) : Math.max(2, Math.round(31 * (1 - 0.85 * f)));
      const width = isBoss ? Math.round(size.width * (1 - f)) : Math.round(24 * (1 + 0.35 * f));
      if (rows <= 0 || width <= 0) return;
      ctx.globalAlpha = isBoss ? 1 - 0.6 * f : 1 - f * f;
      ctx.drawImage(
        image,
        0,
        0,
        size.width,
        size.footY,
        Math.round(c.x) - Math.round((width * size.footX) / size.width),
        Math.round(c.y) - rows,
        width,
        rows,
      );
      ctx.globalAlpha = 1;
      return;
    }
    if (age < riseMs) {
      const f = clamp01(age / riseMs);
      if (!isBoss) {
        ctx.fillStyle = "#0b0812";
        ctx.globalAlpha = 0.5 * (1 - f);
        for (let r = -3; r <= 3; r++) {
          const half = Math.round(9 * Math.sqrt(Math.max(0, 1 - (r * r) / 9.5)));
          ctx.fillRect(Math.round(c.x) - half, Math.round(c.y) + r, 2 * half, 1);
        }
      }
      const rows = isBoss ? Math.round(size.footY * (1 - (1 - f) ** 2)) : Math.round(32 * easeOutCubic(f));
      ctx.globalAlpha = isBoss ? 1 : 0.4 + 0.6 * f;
      if (rows > 0) {
        const image = foeSprite(foe.kind, frame, mirror, false).canvas;
        ctx.drawImage(image, 0, 0, size.width, rows, left, Math.round(c.y) - rows, size.width, rows);
      }
      ctx.globalAlpha = 1;
      return;
    }
    const jitter = hurt ? (Math.floor(now / 30) % 2 === 0 ? 1 : -1) : 0;
    ctx.drawImage(foeSprite(foe.kind, frame, mirror, hurt).canvas, left + jitter, top);
    if (!isBoss) this.#healthBar(ctx, Math.round(c.x), Math.round(c.y) + 3, foe.life, foe.max);
  }

  #healthBar(ctx: CanvasRenderingContext2D, x: number, y: number, life: number, max: number): void {
    const fill = healthFill(life, max);
    ctx.fillStyle = "#14101c";
    ctx.fillRect(x - 9, y, 18, 4);
    ctx.fillStyle = "#4a1d28";
    ctx.fillRect(x - 8, y + 1, 16, 2);
    ctx.fillStyle = fill.color;
    ctx.fillRect(x - 8, y + 1, fill.width, 2);
    ctx.globalAlpha = 0.35;
    ctx.fillStyle = "#ffffff";
    ctx.fillRect(x - 8, y + 1, fill.width, 1);
    ctx.globalAlpha = 1;
  }

  // --- the boss's attacks ---

  #drawAttackMarks(ctx: CanvasRenderingContext2D, now: number): void {
    const boss = this.fight.bossNow;
    if (!boss || boss.beat.attacks.length === 0) return;
    const { beat, foe } = boss;
    const g = this.#world.geometry();
    const warn = beat.warn;
    ctx.globalAlpha = beat.blow ? 0.8 : markAlpha(warn, now);
    const stamp = tileStamp(beat.blow ? "#ffe7d1" : "#e5484d").canvas;
    for (const tile of this.#hitTiles(foe, beat.attacks, beat.beat)) stampTile(ctx, g, tile, stamp);
    ctx.globalAlpha = 1;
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

  #drawSpecialUnder(ctx: CanvasRenderingContext2D, now: number): void {
    const special = this.fight.bossSpecial;
    if (!special) return;
    const g = this.#world.geometry();
    const { foe } = special;
    const beam = special.beam;
    if (beam) {
      const back = beamBackSweep(special.enraged);
      const ahead = beam.live ? 0.17 : 0.08 + 0.12 * beam.warn;
      const red = tileStamp("#e5484d").canvas;
      const orange = tileStamp("#ff9a3c").canvas;
      for (let y = 0; y < g.rows; y++)
        for (let x = 0; x < g.cols; x++) {
          const dx = x - foe.x;
          const dy = y - foe.y;
          if (Math.hypot(dx, dy) <= 0.9) continue;
          const tint = beamTint(beam, back, Math.atan2(dy, dx));
          if (!tint) continue;
          ctx.globalAlpha = tint === "ahead" ? ahead : 0.09;
          stampTile(ctx, g, { x, y }, tint === "ahead" ? red : orange);
        }
      if (!beam.live) {
        ctx.fillStyle = "#ffd0d0";
        ctx.globalAlpha = Math.floor(now / 160) % 2 === 0 ? 0.9 : 0.35;
        for (const angle of beam.angles) {
          const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
          for (let d = 0.9; d < end; d += 0.5) {
            const p = this.#centre({ x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
            ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
          }
        }
      } else {
        ctx.fillStyle = "#ff3c3c";
        ctx.globalAlpha = 0.2;
        for (const angle of beam.angles) {
          const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
          for (let d = 0.63; d < end; d += 0.07) {
            const p = this.#centre({ x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
            ctx.fillRect(Math.round(p.x) - 3, Math.round(p.y) - 1, 6, 3);
          }
        }
      }
      ctx.globalAlpha = 1;
    }
    const pulse = special.pulse;
    if (pulse) {
      const newest = pulse.rings.at(-1);
      if (newest) {
        ctx.fillStyle = "#8ff0c8";
        ctx.globalAlpha = 0.13;
        for (let y = 0; y < g.rows; y++)
          for (let x = 0; x < g.cols; x++) {
            const dx = x - foe.x;
            const dy = y - foe.y;
            if (Math.hypot(dx, dy) <= newest.radius) continue;
            if (angleGap(Math.atan2(dy, dx), newest.gap) <= pulse.halfWidth)
              stampTile(ctx, g, { x, y }, tileStamp("#8ff0c8").canvas);
          }
      }
      for (const ring of pulse.rings) this.#drawRing(ctx, foe, ring, pulse.halfWidth, now);
      ctx.globalAlpha = 1;
    }
  }

  #drawRing(
    ctx: CanvasRenderingContext2D,
    foe: Foe,
    ring: { radius: number; gap: number; charge: number; live: boolean; index: number },
    halfWidth: number,
    now: number,
  ): void {
    const count = Math.max(28, Math.round(26 * ring.radius));
    for (let i = 0; i < count; i++) {
      const a = (i / count) * TAU;
      const p = this.#centre({ x: foe.x + Math.cos(a) * ring.radius, y: foe.y + Math.sin(a) * ring.radius });
      const x = Math.round(p.x);
      const y = Math.round(p.y);
      if (!ring.live) {
        if (i % 2 === 1) continue;
        ctx.globalAlpha = 0.25 + 0.7 * ring.charge;
        ctx.fillStyle = i % 4 === 0 ? "#ffb347" : "#e5484d";
        ctx.fillRect(x, y, 1, 1);
        continue;
      }
      if (angleGap(a, ring.gap) <= halfWidth) continue;
      const flick = 0.5 + 0.5 * Math.sin(now / 60 + i * 1.7 + ring.index);
      const tall = 6 + Math.round(5 * flick);
      ctx.globalAlpha = 0.3;
      ctx.fillStyle = "#ff7a3c";
      ctx.fillRect(x - 2, y - 3, 4, 4);
      ctx.globalAlpha = 1;
      ctx.fillStyle = "#b3261e";
      ctx.fillRect(x, y, 2, 1);
      ctx.fillStyle = "#ff7a3c";
      ctx.fillRect(x, y - tall, 1, tall);
      ctx.fillStyle = "#ffd27a";
      ctx.fillRect(x, y - Math.round(tall / 2), 1, Math.round(tall / 3));
      if (flick > 0.92) {
        ctx.fillStyle = "#fff3c4";
        ctx.fillRect(x, y - tall - 2, 1, 1);
      }
    }
    ctx.globalAlpha = 1;
  }

  #drawBeam(ctx: CanvasRenderingContext2D, now: number): void {
    const special = this.fight.bossSpecial;
    const beam = special?.beam;
    if (!special || !beam?.live) return;
    const g = this.#world.geometry();
    const foe = special.foe;
    const ripple = Math.floor(now / 40);
    for (const angle of beam.angles) {
      const end = beamEnd(foe.x, foe.y, angle, g.cols, g.rows);
      let k = 0;
      for (let d = 0.63; d < end; d += 0.07, k++) {
        const p = this.#centre({ x: foe.x + Math.cos(angle) * d, y: foe.y + Math.sin(angle) * d });
        const wobble = (k + ripple) % 3 === 0 ? 1 : 0;
        const x = Math.round(p.x) - 2;
        const y = Math.round(p.y) - 10 - 2 - wobble;
        ctx.globalAlpha = 0.85;
        ctx.fillStyle = "#e5484d";
        ctx.fillRect(x, y, 5, 5);
        ctx.globalAlpha = 1;
        ctx.fillStyle = "#ffb347";
        ctx.fillRect(x + 1, y + 1, 3, 3);
        ctx.fillStyle = "#fff3c4";
        ctx.fillRect(x + 2, y + 2, 1, 1);
      }
    }
    ctx.globalAlpha = 1;
  }

  #fallingMeteors(now: number): { x: number; y: number; landAt: number; big: boolean }[] {
    const list: { x: number; y: number; landAt: number; big: boolean }[] = [];
    for (const m of this.fight.meteors) if (now < m.landAt && m.landAt - now <= METEOR_FALL_MS) list.push(m);
    for (const h of this.fight.hunts)
      if (now < h.landAt && h.landAt - now <= METEOR_FALL_MS)
        list.push({ x: h.x, y: h.y, landAt: h.landAt, big: true });
    return list;
  }

  #drawMeteorShadow(
    ctx: CanvasRenderingContext2D,
    meteor: { x: number; y: number; landAt: number; big: boolean },
    now: number,
  ) {
    const f = clamp01(1 - (meteor.landAt - now) / METEOR_FALL_MS);
    const c = this.#centre(meteor);
    const half = Math.round((meteor.big ? 6 : 4) * f) + 1;
    ctx.globalAlpha = 0.5;
    ctx.fillStyle = "#000000";
    ctx.fillRect(Math.round(c.x) - half, Math.round(c.y), 2 * half, 1);
    if (f > 0.6) {
      ctx.globalAlpha = 0.3 + 0.5 * (f - 0.6);
      ctx.fillStyle = "#ff7a3c";
      ctx.fillRect(Math.round(c.x) - half - 1, Math.round(c.y) - 1, 2 * half + 2, 3);
    }
    ctx.globalAlpha = 1;
  }

  #drawMeteor(
    ctx: CanvasRenderingContext2D,
    meteor: { x: number; y: number; landAt: number; big: boolean },
    now: number,
  ) {
    const f = clamp01(1 - (meteor.landAt - now) / METEOR_FALL_MS);
    const c = this.#centre(meteor);
    const fall = METEOR_HEIGHT * (1 - f * f);
    const hx = Math.round(c.x + 0.42 * fall);
    const hy = Math.round(c.y - fall);
    const radius = meteor.big ? 5 : 3;
    // the tail, shrinking away from the head
    for (let i = 15; i >= 0; i--) {
      const back = (i + 1) * 3;
      const size = Math.max(1, Math.round(radius * (1 - i / 16)));
      const jitter = i > 10 ? (Math.floor(now / 50 + i) % 3) - 1 : 0;
      ctx.fillStyle = FIRE[Math.min(7, Math.floor(i / 2))]!;
      ctx.globalAlpha = 1 - i / 20;
      ctx.fillRect(Math.round(hx + 0.42 * back) + jitter, Math.round(hy - back), size, size);
    }
    ctx.globalAlpha = 0.3;
    ctx.fillStyle = "#ff7a3c";
    ctx.fillRect(hx - radius * 2, hy - radius * 2, radius * 4, radius * 4);
    ctx.globalAlpha = 1;
    fillDisc(ctx, hx, hy, radius, "#ff7a3c");
    fillDisc(ctx, hx, hy, radius - 1, "#ffd27a");
    ctx.fillStyle = "#fff3c4";
    ctx.fillRect(hx - 1, hy - 1, 2, 2);
    if (meteor.big) {
      ctx.fillStyle = "#5a2a1a";
      ctx.fillRect(hx + 2, hy + 1, 1, 1);
    }
  }

  #drawQuake(
    ctx: CanvasRenderingContext2D,
    quake: { x: number; y: number; born: number; reach: number },
    now: number,
  ) {
    const f = clamp01((now - quake.born) / QUAKE_MS);
    const radius = (quake.reach / 2) * (1 - (1 - f) ** 2);
    const count = Math.max(16, Math.round(2.2 * radius));
    ctx.fillStyle = f < 0.3 ? "#fff3c4" : "#ffb347";
    ctx.globalAlpha = 1 - f;
    const w = f < 0.5 ? 2 : 1;
    for (let i = 0; i < count; i++) {
      const a = (i / count) * TAU;
      ctx.fillRect(
        Math.round(quake.x + Math.cos(a) * radius),
        Math.round(quake.y + Math.sin(a) * radius * 0.5),
        w,
        1,
      );
    }
    ctx.globalAlpha = 1;
  }

  #drawHunt(
    ctx: CanvasRenderingContext2D,
    hunt: { x: number; y: number; born: number; landAt: number; mine: boolean; reach: number; done: boolean },
    now: number,
  ) {
    if (hunt.done) return;
    const c = this.#centre(hunt);
    const rx = hunt.reach * 16;
    const ry = hunt.reach * 8;
    const turn = now / 600;
    ctx.globalAlpha = hunt.mine ? 0.95 : 0.5;
    for (let i = 0; i < 32; i++) {
      const a = turn + (i / 32) * TAU;
      ctx.fillStyle = i % 2 === 0 ? "#e5484d" : "#ff9a9a";
      ctx.fillRect(Math.round(c.x + Math.cos(a) * rx), Math.round(c.y + Math.sin(a) * ry), 1, 1);
    }
    const left = clamp01((hunt.landAt - now) / (hunt.landAt - hunt.born));
    ctx.fillStyle = "#ffd27a";
    for (let i = 0; i < 4; i++) {
      const a = -turn + (i / 4) * TAU;
      ctx.fillRect(
        Math.round(c.x + Math.cos(a) * rx * left),
        Math.round(c.y + Math.sin(a) * ry * left),
        2,
        1,
      );
    }
    ctx.globalAlpha = 1;
  }

  // --- the gate ---

  #drawGate(ctx: CanvasRenderingContext2D, now: number): void {
    const gate = this.fight.gate;
    if (!gate) return;
    const g = this.#world.geometry();
    const gx = Math.floor(cabinLayouts[g.layout].cols / 2);
    const base = g.project(gx, 0);
    const pulse = 0.6 + 0.4 * Math.sin(now / 240);
    for (let i = 0; i < 16; i++) {
      const x = Math.round(base.x) + i;
      const bottom = Math.round(base.y + i / 2);
      const u = (i - 7.5) / 7.5;
      const height = Math.round(GATE_HEIGHT - 8 * u * u);
      const edge = i === 0 || i === 15;
      ctx.fillStyle = "#3d3946";
      ctx.fillRect(x, bottom - height - 1, 1, edge ? height + 1 : 2);
      if (edge) continue;
      if (gate === "open") {
        ctx.fillStyle = "#2a1a4a";
        ctx.fillRect(x, bottom - height + 1, 1, height - 1);
        ctx.globalAlpha = pulse;
        ctx.fillStyle = i >= 5 && i <= 10 ? "#f4ecff" : "#b48cff";
        ctx.fillRect(x, bottom - height + 4, 1, height - 5);
        ctx.globalAlpha = 1;
      } else {
        ctx.fillStyle = i % 3 === 0 ? "#7d7a8c" : "#120f1a";
        ctx.fillRect(x, bottom - height + 1, 1, height - 1);
      }
    }
    if (gate === "open") {
      const bounce = Math.round(2 * Math.abs(Math.sin(now / 200)));
      const ax = Math.round(base.x) + 8;
      const ay = Math.round(base.y) + 4 - GATE_HEIGHT - 10 - bounce;
      ctx.fillStyle = "#1c1622";
      ctx.fillRect(ax - 4, ay - 1, 8, 1);
      for (let r = 0; r < 4; r++) ctx.fillRect(ax - 4 + r, ay + r, 8 - 2 * r, 1);
      ctx.fillStyle = "#f4ecff";
      ctx.fillRect(ax - 3, ay, 6, 1);
      ctx.fillStyle = "#b48cff";
      for (let r = 1; r < 3; r++) ctx.fillRect(ax - 3 + r, ay + r, 6 - 2 * r, 1);
    }
  }

  // --- powers and minions ---

  /** A point of the swing at an angle and length, with the hand's height above the floor. */
  #bladePoint(cat: FightCat, angle: number, length: number): { x: number; y: number; lift: number } {
    const foot = this.#centre(cat);
    const r = facingSide(cat.facing);
    const away = facingAway(cat.facing);
    const handUp = away ? 11 : 8;
    const hx = foot.x + 5 * r;
    const hy = foot.y - handUp;
    const x = hx + Math.sin(angle * DEG) * r * length;
    const y = hy - Math.cos(angle * DEG) * length * (away ? 0.7 : 1);
    return { x, y, lift: foot.y - y };
  }

  #drawSwing(ctx: CanvasRenderingContext2D, cat: FightCat, h: number): void {
    const style = styleOf(cat);
    const s = h < 0.16 ? 0 : Math.min(1, (h - 0.16) / 0.3);
    const angle = -60 + 190 * easeOutCubic(s);
    const px = (a: number, l: number) => this.#bladePoint(cat, a, l);
    if (s > 0 && h < 0.9) {
      const fade = h <= 0.5 ? 1 : 1 - (h - 0.5) / 0.4;
      for (let behind = 0; behind <= 120 && angle - behind >= 12; behind += 2) {
        const k = 1 - behind / 120;
        const band = Math.max(1, Math.round(7 * k));
        for (let j = 0; j < band; j++) {
          const p = px(angle - behind, 14 - j);
          ctx.fillStyle = style.trail[j === 0 ? 0 : j < 3 ? 1 : 2]!;
          ctx.globalAlpha = fade * k * (j === 0 ? 1 : 0.8);
          ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
        }
      }
      ctx.globalAlpha = 1;
    }
    ctx.fillStyle = style.under;
    for (let l = 2; l <= 13; l++) {
      const p = px(angle, l);
      ctx.fillRect(Math.round(p.x) - 1, Math.round(p.y) - 1, 3, 3);
    }
    for (let l = 2; l <= 13; l++) {
      const p = px(angle, l);
      ctx.fillStyle = l === 13 ? style.tip : style.blade;
      ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
    }
    ctx.fillStyle = "#d9b24a";
    for (const off of [-44, -22, 22, 44]) {
      const p = px(angle + off, 3);
      ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
    }
    ctx.fillStyle = "#6b4630";
    for (const l of [0, 1]) {
      const p = px(angle, l);
      ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
    }
  }

  #drawWave(
    ctx: CanvasRenderingContext2D,
    wave: { x: number; y: number; dx: number; dy: number; flown: number; by: string },
  ) {
    const c = this.#centre(wave);
    ctx.globalAlpha = 0.22;
    ctx.fillStyle = "#000000";
    ctx.fillRect(Math.round(c.x) - 4, Math.round(c.y) - 1, 9, 2);
    const f = wave.flown / WAVE_RANGE;
    const fade = f <= 0.6 ? 1 : Math.max(0, 1 - (f - 0.6) / 0.4);
    const sx = (wave.dx - wave.dy) * 16;
    const sy = (wave.dx + wave.dy) * 8;
    const length = Math.hypot(sx, sy) || 1;
    drawCrescent(
      ctx,
      c.x,
      c.y - 9,
      sx / length,
      sy / length,
      8 + (4 * wave.flown) / 5,
      styleOf(this.#world.cat(wave.by)),
      fade,
      1,
    );
  }

  #drawShield(ctx: CanvasRenderingContext2D, cat: FightCat, raised: number, now: number): void {
    const n = (now - raised) / SHIELD_MS;
    if (n < 0 || n >= 1) return;
    const grow = easeOutCubic(Math.min(1, n / 0.08));
    const foot = this.#centre(cat);
    const cx = Math.round(foot.x);
    const cy = Math.round(foot.y) - 15;
    const rx = 15 * grow;
    const ry = 20 * grow;
    const flicker = n > 0.82 ? (Math.floor(now / 70) % 2 === 0 ? 0.35 : 0.9) : 1;
    ctx.globalAlpha = 0.11 * flicker;
    ctx.fillStyle = "#ffd66b";
    for (let row = -Math.round(ry); row <= Math.round(ry); row++) {
      const half = Math.round(rx * Math.sqrt(Math.max(0, 1 - (row * row) / (ry * ry || 1))));
      ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
    }
    const turn = Math.floor(now / 55);
    for (let i = 0; i < 72; i++) {
      const a = (i / 72) * TAU;
      const bright = (i + turn) % 12 < 2;
      ctx.fillStyle = bright ? "#fff6d6" : i % 2 === 0 ? "#ffd66b" : "#c98a1e";
      ctx.globalAlpha = (bright ? 1 : 0.6) * flicker;
      ctx.fillRect(Math.round(cx + Math.cos(a) * rx), Math.round(cy + Math.sin(a) * ry), 1, 1);
    }
    const sweep = Math.sin((now / 900) * TAU);
    ctx.globalAlpha = 0.5 * flicker;
    ctx.fillStyle = "#fff6d6";
    ctx.fillRect(Math.round(cx - rx * 0.55), Math.round(cy + sweep * ry * 0.6), 1, 7);
    ctx.globalAlpha = 1;
  }

  #drawShadows(ctx: CanvasRenderingContext2D, cat: FightCat, at: number, now: number, front: boolean): void {
    const n = (now - at) / SHADOWS_MS;
    if (n < 0 || n >= 1) return;
    const o = 1 - clamp01((n - 0.72) / 0.28);
    const foot = this.#centre(cat);
    const cx = Math.round(foot.x);
    const cy = Math.round(foot.y);
    if (!front) {
      const grow = Math.min(1, n / 0.18);
      const rx = 17 * grow;
      const ry = 8 * grow;
      const ripple = 1.5 * Math.sin(now / 90);
      ctx.globalAlpha = 0.62 * o;
      ctx.fillStyle = "#07080f";
      for (let row = -Math.round(ry); row <= Math.round(ry); row++) {
        const half = Math.round((rx + ripple) * Math.sqrt(Math.max(0, 1 - (row * row) / (ry * ry || 1))));
        ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
        ctx.fillStyle = "#4f8cff";
        ctx.fillRect(cx - half, cy + row, 1, 1);
        ctx.fillRect(cx + half, cy + row, 1, 1);
        ctx.fillStyle = "#07080f";
      }
      if (n < 0.22) {
        const r = 4 + 22 * (n / 0.22);
        ctx.fillStyle = "#cfe6ff";
        ctx.globalAlpha = o;
        for (let i = 0; i < 56; i++) {
          const a = (i / 56) * TAU;
          ctx.fillRect(Math.round(cx + Math.cos(a) * r), Math.round(cy + Math.sin(a) * r * 0.5), 1, 1);
        }
      }
      const pulse = 0.5 + 0.5 * Math.sin(now / 160);
      ctx.fillStyle = "#4f8cff";
      for (const [rx2, ry2, alpha] of [
        [13, 21, 0.13],
        [9, 16, 0.14],
      ] as const) {
        ctx.globalAlpha = alpha * o * (0.7 + 0.3 * pulse);
        for (let row = -ry2; row <= ry2; row++) {
          const half = Math.round(rx2 * Math.sqrt(1 - (row * row) / (ry2 * ry2)));
          ctx.fillRect(cx - half, cy - 15 + row, 2 * half + 1, 1);
        }
      }
    }
    // tendrils: those on the near half of the ellipse are drawn in front
    for (let i = 0; i < 10; i++) {
      const a = (i / 10) * TAU + (seeded(at, i) - 0.5) * 0.5;
      const near = Math.sin(a) > 0;
      if (near !== front) continue;
      const grow = clamp01((n - i * 0.015) / 0.2);
      const tall = (near ? 8 + 8 * seeded(at, i + 20) : 20 + 18 * seeded(at, i + 20)) * grow;
      const bx = cx + Math.cos(a) * 13;
      const by = cy + Math.sin(a) * 6;
      ctx.globalAlpha = o;
      for (let k = 0; k < tall; k++) {
        const bend = Math.sin(now / 200 + i + k / 6) * (k / tall) * 3;
        const x = Math.round(bx + bend);
        const y = Math.round(by - k);
        ctx.fillStyle = "#07080f";
        ctx.fillRect(x, y, 2, 1);
        ctx.fillStyle = k > tall - 2 ? "#cfe6ff" : k > tall * 0.6 ? "#4f8cff" : "#16224f";
        ctx.fillRect(x - 1, y, 1, 1);
        ctx.fillRect(x + 2, y, 1, 1);
      }
    }
    const motes = front ? 9 : 18;
    for (let i = 0; i < motes; i++) {
      const start = seeded(at, 100 + i + (front ? 50 : 0)) * 0.62;
      const life = (n - start) / 0.34;
      if (life < 0 || life >= 1) continue;
      const a = seeded(at, 200 + i) * TAU;
      ctx.globalAlpha = (1 - life) * o;
      ctx.fillStyle = i % 5 === 0 ? "#ffb65c" : life < 0.5 ? "#cfe6ff" : "#4f8cff";
      ctx.fillRect(Math.round(cx + Math.cos(a) * 12), Math.round(cy + Math.sin(a) * 5 - life * 30), 1, 1);
    }
    ctx.globalAlpha = 1;
  }

  #drawMinion(
    ctx: CanvasRenderingContext2D,
    summon: { owner: string; kind: string; born: number; until: number },
    minion: { index: number; unit: MinionUnit; x: number; y: number; phase: number },
    owner: FightCat | null,
    now: number,
  ): void {
    const p = clamp01(
      Math.min(
        (now - summon.born - RISE_STAGGER_MS * minion.index) / RISE_MS,
        (summon.until - now) / FADE_MS,
      ),
    );
    if (p <= 0) return;
    const c = this.#centre(minion);
    const size = sizeOfUnit(minion.unit);
    const colours = summon.kind === "soldier" ? SOLDIERS : NECRO;
    const rising = now - summon.born - RISE_STAGGER_MS * minion.index < RISE_MS;
    if (rising) {
      const f = clamp01((now - summon.born - RISE_STAGGER_MS * minion.index) / RISE_MS);
      drawCircle(
        ctx,
        c.x,
        c.y,
        minion.unit === "giant" ? 11 : 7,
        0.35 + 0.65 * Math.sin(f * Math.PI),
        colours,
        now,
      );
    } else if (minion.unit === "mage") {
      drawCircle(ctx, c.x, c.y, 7, 0.3 + 0.08 * Math.sin(now / 240 + minion.phase), colours, now);
    }
    const ownerX = owner ? this.#centre(owner).x : c.x;
    const mirror = c.x < ownerX;
    const period = minion.unit === "giant" ? 620 : 380;
    const frame = Math.floor((now + 400 * minion.phase) / period) % 2;
    const hover = minion.unit === "mage" ? Math.round(2 + 1.2 * Math.sin(now / 340 + minion.phase)) : 0;
    const rows = Math.round(size.footY * (1 - (1 - p) ** 3));
    const image = unitSprite(minion.unit, frame, mirror).canvas;
    ctx.globalAlpha = 0.45 + 0.55 * p;
    const left = Math.round(c.x) - (mirror ? size.width - 1 - size.footX : size.footX);
    if (rows > 0)
      ctx.drawImage(image, 0, 0, size.width, rows, left, Math.round(c.y) - rows - hover, size.width, rows);
    // sparkles from a mage's staff, dust at the others' feet
    const cycle = minion.unit === "mage" ? 900 : 700;
    ctx.fillStyle = minion.unit === "mage" ? colours[0] : "#8a8196";
    for (let i = 0; i < 3; i++) {
      const t = ((now + (i * cycle) / 3 + minion.phase * 100) % cycle) / cycle;
      ctx.globalAlpha = (1 - t) * p * 0.8;
      if (minion.unit === "mage") {
        const sx = left + (mirror ? 4 : 17);
        ctx.fillRect(
          sx + Math.round(Math.sin(t * 6 + i) * 2),
          Math.round(c.y) - size.footY + 2 - hover - Math.round(t * 6),
          1,
          1,
        );
      } else {
        ctx.fillRect(Math.round(c.x) + (i - 1) * 3, Math.round(c.y) - Math.round(t * 3), 1, 1);
      }
    }
    ctx.globalAlpha = 1;
  }

  #drawBolt(
    ctx: CanvasRenderingContext2D,
    bolt: { x: number; y: number; foeId: string; born: number },
    now: number,
  ): void {
    const foe = this.fight.foes.get(bolt.foeId);
    if (!foe) return;
    const f = clamp01((now - bolt.born) / BOLT_MS);
    const from = this.#centre(bolt);
    const to = this.#centre(foe.at);
    const point = (k: number) => ({
      x: from.x + 7 + (to.x - from.x - 7) * k,
      y: from.y - 26 + (to.y - 12 - from.y + 26) * k - Math.sin(Math.PI * k) * 5,
    });
    for (let i = 5; i >= 1; i--) {
      const p = point(Math.max(0, f - i * 0.04));
      ctx.globalAlpha = 1 - i / 6;
      ctx.fillStyle = i > 2 ? "#5b21b6" : "#8b5cf6";
      ctx.fillRect(Math.round(p.x), Math.round(p.y), 1, 1);
    }
    const head = point(f);
    const hx = Math.round(head.x);
    const hy = Math.round(head.y);
    ctx.globalAlpha = 1;
    ctx.fillStyle = "#5b21b6";
    ctx.fillRect(hx - 1, hy - 1, 3, 3);
    ctx.fillStyle = "#8b5cf6";
    ctx.fillRect(hx - 1, hy, 3, 1);
    ctx.fillRect(hx, hy - 1, 1, 3);
    ctx.fillStyle = "#d8ccff";
    ctx.fillRect(hx, hy, 1, 1);
  }
}

const stamps = new Map<string, PixelCanvas>();

/** A tile's diamond in one colour, drawn once: marks and tints copy it instead of filling 16 rows each time. */
export function tileStamp(colour: string): PixelCanvas {
  let stamp = stamps.get(colour);
  if (!stamp) {
    stamp = new PixelCanvas(32, 16);
    fillTile(stamp, 16, 0, colour);
    stamps.set(colour, stamp);
  }
  return stamp;
}

function stampTile(
  ctx: CanvasRenderingContext2D,
  g: { project(x: number, y: number): Point },
  tile: Point,
  stamp: HTMLCanvasElement,
) {
  const top = g.project(tile.x, tile.y);
  ctx.drawImage(stamp, Math.round(top.x) - 16, Math.round(top.y));
}

/** The attack marks' opacity: brighter, and pulsing faster, as the blow nears. */
export function markAlpha(warn: number, now: number): number {
  return 0.14 + 0.3 * warn + 0.08 * warn * (0.5 + 0.5 * Math.sin(now / (90 - 50 * warn)));
}

const angleGap = (a: number, b: number): number => {
  const d = Math.abs(((a - b) % TAU) + TAU) % TAU;
  return d > Math.PI ? TAU - d : d;
};

/** Whether angle a lies between b and b + sweep (sweep signed). */
/**
 * The tint of a direction under the boss's beam: "ahead" in the arc it is still to sweep, "back" in the arc of its
 * way back (until that leg begins, when the way back is what lies ahead).
 */
export function beamTint(
  beam: Pick<BeamState, "angles" | "turn" | "remaining" | "leg">,
  back: number,
  a: number,
): "ahead" | "back" | null {
  if (beam.angles.some((b) => inArc(a, b, beam.turn * beam.remaining))) return "ahead";
  if (beam.leg === 2) return null;
  return beam.angles.some((b) => inArc(a, b + beam.turn * beam.remaining, -beam.turn * back)) ? "back" : null;
}

function inArc(a: number, b: number, sweep: number): boolean {
  const d = ((((a - b) * Math.sign(sweep || 1)) % TAU) + TAU) % TAU;
  return d <= Math.abs(sweep) + 0.05;
}

const seeded = (seed: number, i: number): number => {
  const x = Math.sin(seed * 0.001 + i * 12.9898) * 43758.5453;
  return x - Math.floor(x);
};

function fillDisc(ctx: CanvasRenderingContext2D, cx: number, cy: number, r: number, colour: string): void {
  if (r <= 0) return;
  ctx.fillStyle = colour;
  for (let row = -r; row <= r; row++) {
    const half = Math.round(Math.sqrt(r * r - row * row));
    ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
  }
}

/** A summoning circle: dots on an ellipse half as tall as wide, turning, with bright spokes. */
function drawCircle(
  ctx: CanvasRenderingContext2D,
  cx: number,
  cy: number,
  radius: number,
  alpha: number,
  colours: readonly string[],
  now: number,
): void {
  if (alpha <= 0) return;
  const count = Math.max(16, Math.round(5 * radius));
  const spoke = Math.max(2, Math.round(count / 6));
  const turn = now / 900;
  for (let i = 0; i < count; i++) {
    const a = turn + (i / count) * TAU;
    const x = Math.round(cx + Math.cos(a) * radius);
    const y = Math.round(cy + Math.sin(a) * radius * 0.5);
    if (i % spoke === 0) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = colours[0]!;
      ctx.fillRect(x, y, 1, 1);
      if (radius > 5) {
        ctx.fillStyle = colours[2]!;
        ctx.fillRect(
          Math.round(cx + Math.cos(a) * (radius - 2)),
          Math.round(cy + Math.sin(a) * (radius - 2) * 0.5),
          1,
          1,
        );
      }
    } else {
      ctx.globalAlpha = alpha * 0.6;
      ctx.fillStyle = colours[1]!;
      ctx.fillRect(x, y, 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}

/** A flying crescent: rays of ±66° around a centre u behind the point, thickest in the middle. */
function drawCrescent(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  dx: number,
  dy: number,
  u: number,
  style: BladeStyle,
  alpha: number,
  scale: number,
): void {
  if (alpha <= 0) return;
  const size = u * scale;
  const cx = x - dx * size;
  const cy = y - dy * size;
  const base = Math.atan2(dy, dx);
  for (let deg = -66; deg <= 66; deg += 3) {
    const a = base + deg * DEG;
    const thick = Math.max(1, Math.round(4 * scale * (1 - Math.abs(deg) / 70)));
    for (let j = 0; j < thick + 2; j++) {
      const d = size - 1 + j;
      const edge = j === 0 || j === thick + 1;
      ctx.fillStyle = edge ? style.under : style.trail[Math.min(2, j - 1)]!;
      ctx.globalAlpha = alpha * (edge ? 0.7 : 1);
      ctx.fillRect(Math.round(cx + Math.cos(a) * d), Math.round(cy + Math.sin(a) * d * 0.5), 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}
