// The short-lived things a fight throws besides its state: sparks, damage numbers, minions' cuts and slams, and
// quake rings, each made when the state tells of a moment and dropped once it has run its time.
import { beamEnd, type Point } from "../core/arena.ts";
import type {
  BossNow,
  BossSpecialNow,
  FightCat,
  FightEffect,
  FightState,
  Foe,
  HurtOutcome,
} from "../core/fight.ts";
import type { FightView } from "../world/game-world.ts";
import { CUT_MS, SLAM_MS, type Cut, type Flying, type Slam } from "./draw/effects.ts";
import { QUAKE_MS, type Quake } from "./draw/falls.ts";
import { BOLT_SPARKS, DEATH_COLOURS, FIRE, GOLD, RED, SILVER, styleOf } from "./draw/palette.ts";
import { bladePoint } from "./draw/powers.ts";
import { facingSide, TAU } from "./draw/scene.ts";
import { NUMBER_MS, sparkAt, SWING_MS, type Spark } from "./fight-rules.ts";

const STRIKE_LANDS = 0.46;
const DRIP_MS = 45;

export interface PassingEffectsOptions {
  world: FightView;
  now: () => number;
  random: () => number;
  shake(power: number, ms: number): void;
}

export class PassingEffects {
  sparks: Spark[] = [];
  flying: Flying[] = [];
  cuts: Cut[] = [];
  slams: Slam[] = [];
  quakes: Quake[] = [];
  readonly #o: PassingEffectsOptions;
  readonly #world: FightView;
  #dripAt = new WeakMap<object, number>();
  #emberAt = 0;
  #sprayed = new WeakSet<object>();

  constructor(options: PassingEffectsOptions) {
    this.#o = options;
    this.#world = options.world;
  }

  /** Whether anything is still in the air or fading. */
  running(): boolean {
    return (
      this.sparks.length > 0 ||
      this.flying.length > 0 ||
      this.cuts.length > 0 ||
      this.slams.length > 0 ||
      this.quakes.length > 0
    );
  }

  /** The service's answer to hits: a damage number over each foe hit, and sparks for each hit and kill. */
  hurt(outcomes: readonly HurtOutcome[], mine: boolean): void {
    const now = this.#o.now();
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
      if (killed && foe.kind === "boss") this.#o.shake(3, 700);
    }
  }

  /** Drips behind waves, embers before a blow, sparks off a live beam and the red blade's spray; the old go. */
  update(now: number, fight: FightState): void {
    for (const wave of fight.waves) {
      const last = this.#dripAt.get(wave) ?? now;
      if (now - last >= DRIP_MS || !this.#dripAt.has(wave)) {
        this.#dripAt.set(wave, now);
        const c = this.#centre(wave);
        const style = styleOf(this.#world.cat(wave.by));
        this.#spark(c.x, c.y, 9, 0, 0, 10 + this.#o.random() * 20, style.trail[1]!, 1);
      }
    }
    this.#embers(now, fight.bossNow);
    this.#beamSparks(now, fight.bossSpecial);
    this.sparks = this.sparks.filter((spark) => sparkAt(spark, now) !== null);
    this.flying = this.flying.filter((n) => now - n.born < NUMBER_MS);
    this.cuts = this.cuts.filter((cut) => now - cut.born < CUT_MS);
    this.slams = this.slams.filter((slam) => now - slam.born < SLAM_MS);
    this.quakes = this.quakes.filter((quake) => now - quake.born < QUAKE_MS);
    for (const [userId, strike] of fight.strikes) {
      if (this.#sprayed.has(strike) || now - strike.at < SWING_MS * STRIKE_LANDS) continue;
      this.#sprayed.add(strike);
      const cat = this.#world.cat(userId);
      if (cat && styleOf(cat) === RED) this.#spray(cat, now);
    }
  }

  /** A moment the state told of. */
  effect(effect: FightEffect): void {
    const now = this.#o.now();
    switch (effect.type) {
      case "cut":
        this.cuts.push({ x: effect.x, y: effect.y, born: now, unit: effect.unit });
        return;
      case "slam":
        this.slams.push({ x: effect.x, y: effect.y, born: now });
        this.#o.shake(1, 140);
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

  /** The boss's blow: fire thrown around it and a wide quake. */
  blow(boss: Foe | undefined): void {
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
    const tip = bladePoint({ geometry: this.#world.geometry(), now }, cat, 130, 13);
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

  #embers(now: number, boss: BossNow | null): void {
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

  #beamSparks(now: number, special: BossSpecialNow | null): void {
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

  #centre(at: Point): Point {
    return this.#world.geometry().tileCenter(at.x, at.y);
  }
}
