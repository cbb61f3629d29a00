// The fight state of one arena room, without any drawing: foes, the boss's turns, the own cat's life, powers,
// summons and minions, and the hits of the local user. Time and randomness that need not agree between clients
// come in from outside, so that the whole of it runs under a fake clock.
import {
  BEAT_MS,
  BLOW_WARN_MS,
  BOSS_DAMAGE,
  BOSS_REACH,
  BOSS_RISE_MS,
  FOE_GONE_MS,
  FOE_STANDING_MS,
  HUNT_LAND_MS,
  beamAt,
  beamHits,
  beatHits,
  bossBeat,
  facingStep,
  gapTo,
  huntCount,
  huntReach,
  meteorLandsAt,
  meteorTiles,
  minionSpot,
  monsterPosition,
  pulseRings,
  ringHits,
  summonMinions,
  swingLands,
  type BeamState,
  type BossBeat,
  type BossSpecial,
  type MinionUnit,
  type Point,
  type PulseState,
  type SummonKind,
} from "./arena.ts";
import {
  arenaBoss,
  arenaMonsters,
  cabinLayouts,
  entranceTile,
  insideCabin,
  powerCooldowns,
  powersOf,
  SHIELD_MS,
  skillDamage,
  STRIKE_MS,
} from "./catalogues.ts";
import type { LayoutId, MonsterKind, OutfitId, PowerId, SeatFacing } from "./enums.ts";
import { HITS_PER_REPORT_MAX, PLAYER_LIFE, type ArenaBoss, type ArenaMonster } from "./records.ts";
import { onGround, sameSide } from "./rules.ts";

export interface Foe {
  id: string;
  kind: MonsterKind | "boss";
  /** The spawn point. */
  x: number;
  y: number;
  seed: number;
  /** Local time of spawn: when first seen, less the frame's age. */
  born: number;
  life: number;
  max: number;
  reach: number;
  at: Point;
  lift: number;
  heading: Point;
  hurtAt: number | null;
  goneAt: number | null;
}

export interface FightCat {
  userId: string;
  x: number;
  y: number;
  facing: SeatFacing;
  look: { outfit?: OutfitId } | null;
}

/** The cats of the room, as the world holds them. */
export interface FightCats {
  cat(userId: string): FightCat | null;
  all(): Iterable<FightCat>;
}

export interface FightRoom {
  layout: LayoutId;
  land: number;
  canStandOn(x: number, y: number): boolean;
}

export interface Hit {
  id: string;
  damage: number;
}

export type BossEvent =
  "blow" | "meteors" | "hunt" | "beam" | "pulse" | "beam-warn" | "pulse-warn" | "hunt-warn";

/** One-off moments for whatever draws the fight. */
export type FightEffect =
  | { type: "swing"; userId: string; power: PowerId }
  | { type: "cut"; x: number; y: number; unit: MinionUnit }
  | { type: "slam"; x: number; y: number }
  | { type: "bolt-landed"; x: number; y: number }
  | { type: "wave-ended"; x: number; y: number; blocked: boolean }
  | { type: "meteor"; x: number; y: number; big: boolean }
  | { type: "shield-broke"; userId: string }
  | { type: "hurt"; damage: number };

export interface FightEvents {
  /** The local user's hits, at most 24 a report, every report of an update in order. */
  hit?(hits: Hit[]): void;
  life?(life: number, max: number): void;
  /** The own cat fell: the world puts it at (x, y) with its path cleared and tells the screen. */
  fall?(x: number, y: number): void;
  gate?(): void;
  boss?(event: BossEvent): void;
  shake?(power: number, ms: number): void;
  effect?(effect: FightEffect): void;
}

export interface FightOptions {
  selfId: string | null;
  room: FightRoom;
  cats: FightCats;
  now: () => number;
  /** [0, 1): strike seeds and minion timing jitter, which clients need not agree on. */
  random: () => number;
  events?: FightEvents;
}

export interface Strike {
  power: PowerId;
  at: number;
  landed: boolean;
}

export interface Shadows {
  at: number;
  burst: boolean;
}

export interface Wave {
  x: number;
  y: number;
  dx: number;
  dy: number;
  flown: number;
  by: string;
  through: Set<string>;
}

export interface Minion {
  index: number;
  unit: MinionUnit;
  /** The offset from the owner at full length. */
  ox: number;
  oy: number;
  x: number;
  y: number;
  phase: number;
  nextAt: number;
}

export interface Summon {
  owner: string;
  kind: SummonKind;
  seed: number;
  born: number;
  until: number;
  /** The last cast that summoned or extended it. */
  called: number;
  minions: Minion[];
}

export interface Bolt {
  x: number;
  y: number;
  foeId: string;
  born: number;
  by: string;
}

export interface Meteor {
  x: number;
  y: number;
  landAt: number;
  big: boolean;
  landed: boolean;
}

export interface HuntMark {
  x: number;
  y: number;
  born: number;
  landAt: number;
  mine: boolean;
  reach: number;
  done: boolean;
}

export interface BossNow {
  foe: Foe;
  beat: BossBeat;
  enraged: boolean;
}

export interface BossSpecialNow {
  foe: Foe;
  special: BossSpecial;
  enraged: boolean;
  beam: BeamState | null;
  pulse: PulseState | null;
}

export interface HurtOutcome {
  foe: Foe;
  damage: number;
  killed: boolean;
}

export const SHIELD_GRACE_MS = 450;
export const HURT_GRACE_MS = 900;
export const FALL_GRACE_MS = 2700;
export const REGEN_AFTER_MS = 2500;
export const REGEN_PER_SECOND = 5;
export const GATE_AGAIN_MS = 2500;
export const SUMMON_MS = 9000;
export const SUMMON_FADE_MS = 420;
export const SHADOWS_MS = 1700;
/** Necromancers cast again are only extended while this young; later a new band replaces them. */
const NECROMANCERS_REFRESH_MS = 2500;
const SWING_LANDS = 0.46;
const BURST_AT = 0.12;
const BURST_REACH = 2.2;
const WAVE_START = 0.75;
const WAVE_SPEED = 9.5;
const WAVE_RANGE = 5;
const WAVE_REACH = 0.8;
const WAVE_STEP = 0.25;
const MINION_LEASH = 4.5;
const MINION_FOLLOW_RATE = 3.2;
const MAGE_RANGE = 6;
const BOLT_MS = 240;
const SLAM_REACH = 1.4;
const EFFECT_LINGER_MS = 420;
const STRIKE_SEED_LIMIT = 2147483647;

const melee = {
  soldier: { rate: 5.5, range: 1.15, every: 800, damage: skillDamage.shadows.minion },
  blade: { rate: 6, range: 1.15, every: 720, damage: skillDamage.summon.blade },
  giant: { rate: 2.2, range: 1.45, every: 1500, damage: skillDamage.summon.giant },
} as const;

const summonPower: Record<SummonKind, PowerId> = { necromancer: "summon", soldier: "shadows" };
const rounded = (p: Point): Point => ({ x: Math.round(p.x), y: Math.round(p.y) });

export class FightState {
  readonly foes = new Map<string, Foe>();
  readonly strikes = new Map<string, Strike>();
  /** When each cat raised its shield. */
  readonly shields = new Map<string, number>();
  readonly shadows = new Map<string, Shadows>();
  readonly summons = new Map<string, Summon>();
  waves: Wave[] = [];
  bolts: Bolt[] = [];
  meteors: Meteor[] = [];
  hunts: HuntMark[] = [];
  bossNow: BossNow | null = null;
  bossSpecial: BossSpecialNow | null = null;
  /** The room is an arena: the own cat has a life and can be hurt. */
  danger = false;
  life = PLAYER_LIFE;
  hurtAt = -Infinity;
  safeUntil = -Infinity;
  gate: "open" | "shut" | null = null;

  private readonly selfId: string | null;
  private room: FightRoom;
  private readonly cats: FightCats;
  private readonly now: () => number;
  private readonly random: () => number;
  private readonly events: FightEvents;
  private readonly cooldownUntil = new Map<PowerId, number>();
  private hitsDue: Hit[] = [];
  private lastUpdate: number | null = null;
  private reportedLife = PLAYER_LIFE;
  private gateAt = -Infinity;
  // What the current boss has already done, so that several updates in one beat act once.
  private blowDealt = -1;
  private meteorBeat = -1;
  private specialSeen = -1;
  private beamLeg = 0;
  private pulsesHeard = 0;
  private huntsCalled = 0;

  constructor(options: FightOptions) {
    this.selfId = options.selfId;
    this.room = options.room;
    this.cats = options.cats;
    this.now = options.now;
    this.random = options.random;
    this.events = options.events ?? {};
  }

  setRoom(room: FightRoom): void {
    this.room = room;
  }

  /** The tile of the dungeon's exit gate. */
  gateTile(): Point {
    return { x: Math.floor(cabinLayouts[this.room.layout].cols / 2), y: 0 };
  }

  standing(foe: Foe, now = this.now()): boolean {
    return foe.goneAt === null && now - foe.born >= FOE_STANDING_MS;
  }

  private standingFoes(now: number): Foe[] {
    return [...this.foes.values()].filter((foe) => this.standing(foe, now));
  }

  // Service frames.

  /** The monsters and boss of an arena state: known foes take the new life, new ones rise, missing ones fade. */
  setMonsters(monsters: readonly ArenaMonster[], boss: ArenaBoss | null = null): void {
    const now = this.now();
    const listed = new Set<string>();
    const take = (record: ArenaBoss, kind: MonsterKind | "boss") => {
      listed.add(record.id);
      const known = this.foes.get(record.id);
      if (known) {
        known.life = record.life;
        known.goneAt = record.life <= 0 ? (known.goneAt ?? now) : null;
        return;
      }
      const isBoss = kind === "boss";
      const foe: Foe = {
        id: record.id,
        kind,
        x: record.x,
        y: record.y,
        seed: record.seed,
        born: now - record.age,
        life: record.life,
        max: isBoss ? arenaBoss.life : arenaMonsters[kind].life,
        reach: isBoss ? BOSS_REACH : 0,
        at: { x: record.x, y: record.y },
        lift: 0,
        heading: { x: 0, y: 0 },
        hurtAt: null,
        goneAt: record.life <= 0 ? now : null,
      };
      this.place(foe, now);
      this.foes.set(foe.id, foe);
      if (isBoss) {
        this.events.shake?.(1, BOSS_RISE_MS);
        this.resetBossTurns();
      }
    };
    for (const monster of monsters) take(monster, monster.kind);
    if (boss) take(boss, "boss");
    for (const foe of this.foes.values()) {
      if (!listed.has(foe.id) && foe.goneAt === null) foe.goneAt = now;
    }
  }

  /** The service's answer to hits: each foe takes its new life; those at 0 are gone. */
  hurtMonsters(hits: readonly { id: string; life: number; damage: number }[]): HurtOutcome[] {
    const now = this.now();
    const outcomes: HurtOutcome[] = [];
    for (const hit of hits) {
      const foe = this.foes.get(hit.id);
      if (!foe) continue;
      const wasUp = foe.goneAt === null;
      foe.life = hit.life;
      foe.hurtAt = now;
      if (foe.life <= 0 && foe.goneAt === null) foe.goneAt = now;
      outcomes.push({ foe, damage: hit.damage, killed: wasUp && foe.goneAt !== null });
    }
    return outcomes;
  }

  private boss(): Foe | null {
    for (const foe of this.foes.values()) if (foe.kind === "boss" && foe.goneAt === null) return foe;
    return null;
  }

  bossLife(): { life: number; max: number } | null {
    const boss = this.boss();
    return boss ? { life: boss.life, max: boss.max } : null;
  }

  monsterCount(): number {
    let count = 0;
    for (const foe of this.foes.values()) if (foe.goneAt === null) count++;
    return count;
  }

  setDanger(on: boolean): void {
    this.danger = on;
    this.restoreLife();
  }

  restoreLife(): void {
    this.life = PLAYER_LIFE;
    this.reportLife(true);
  }

  setGate(state: "open" | "shut" | null): void {
    this.gate = state;
  }

  // Powers.

  cooldownLeft(power: PowerId): number {
    return Math.max(0, (this.cooldownUntil.get(power) ?? -Infinity) - this.now());
  }

  /**
   * The local user casts: the power (the outfit's first when none is given) must be the outfit's and cooled down.
   * Answers what to send to the others, with the random seed their summons are drawn from.
   */
  castOwn(power?: PowerId): { power: PowerId; seed: number } | null {
    if (this.selfId === null) return null;
    const cat = this.cats.cat(this.selfId);
    const chosen = power ?? powersOf(cat?.look)[0];
    if (!chosen || this.cooldownLeft(chosen) > 0) return null;
    const seed = Math.floor(this.random() * STRIKE_SEED_LIMIT);
    const cast = this.cast(this.selfId, chosen, seed);
    if (cast) this.cooldownUntil.set(cast, this.now() + powerCooldowns[cast]);
    return cast ? { power: cast, seed } : null;
  }

  /** A cat casts a power of its outfit; answers the power used, or null when the outfit lacks it. */
  cast(userId: string, power?: PowerId, seed?: number): PowerId | null {
    const cat = this.cats.cat(userId);
    if (!cat) return null;
    const powers = powersOf(cat.look);
    const chosen = power ?? powers[0];
    if (!chosen || !powers.includes(chosen)) return null;
    const now = this.now();
    const summonSeed = seed ?? Math.floor(this.random() * STRIKE_SEED_LIMIT);
    switch (chosen) {
      case "wave":
      case "slash":
        this.strikes.set(userId, { power: chosen, at: now, landed: false });
        break;
      case "shield":
        this.shields.set(userId, now);
        break;
      case "shadows":
        this.shadows.set(userId, { at: now, burst: false });
        this.summon(cat, now, "soldier", summonSeed);
        break;
      case "summon":
        this.summon(cat, now, "necromancer", summonSeed);
        break;
    }
    return chosen;
  }

  /** A cat's summon of that kind: extended when it was cast again soon enough, else replaced by a new one. */
  summon(cat: FightCat, time: number, kind: SummonKind, seed: number): Summon {
    const key = summonKey(cat.userId, kind);
    const held = this.summons.get(key);
    const refresh =
      held &&
      held.until - time > SUMMON_FADE_MS &&
      (kind !== "necromancer" || time - held.born < NECROMANCERS_REFRESH_MS);
    if (held && refresh) {
      held.until = time + SUMMON_MS;
      held.called = time;
      return held;
    }
    const owner = { x: cat.x, y: cat.y };
    const minions = summonMinions(kind, seed).map((plan, index): Minion => {
      const spot = minionSpot(owner, plan, this.fits(owner));
      return { index, ...plan, ...spot, phase: 1.3 * index, nextAt: time + 720 + 170 * index };
    });
    const summon: Summon = {
      owner: cat.userId,
      kind,
      seed,
      born: time,
      until: time + SUMMON_MS,
      called: time,
      minions,
    };
    this.summons.set(key, summon);
    return summon;
  }

  /** Brings a cat's minions to where it now stands (a door, a portal, a fall). */
  gatherMinions(userId: string, at: Point): void {
    for (const summon of this.summons.values()) {
      if (summon.owner !== userId) continue;
      for (const minion of summon.minions) Object.assign(minion, minionSpot(at, minion, this.fits(at)));
    }
  }

  /** A cat left the room: its summons and effects go with it. */
  removeCat(userId: string): void {
    for (const kind of ["necromancer", "soldier"] as const) this.summons.delete(summonKey(userId, kind));
    this.strikes.delete(userId);
    this.shields.delete(userId);
    this.shadows.delete(userId);
  }

  private fits(owner: Point): (at: Point) => boolean {
    const home = rounded(owner);
    return (at) => {
      const tile = rounded(at);
      return (
        onGround(this.room.layout, this.room.land, tile.x, tile.y) &&
        sameSide(this.room.layout, this.room.land, home, tile)
      );
    };
  }

  // The player's life.

  /** A blow at the own cat: a shield takes it, else life falls, and at 0 the cat falls back to the entrance. */
  hurtSelf(damage: number, time = this.now()): void {
    if (!this.danger || this.selfId === null || time < this.safeUntil) return;
    if (!this.cats.cat(this.selfId)) return;
    const shield = this.shields.get(this.selfId);
    if (shield !== undefined && time - shield < SHIELD_MS) {
      this.shields.delete(this.selfId);
      this.safeUntil = time + SHIELD_GRACE_MS;
      this.events.effect?.({ type: "shield-broke", userId: this.selfId });
      return;
    }
    this.life = Math.max(0, this.life - damage);
    this.hurtAt = time;
    this.safeUntil = time + HURT_GRACE_MS;
    this.events.shake?.(5, 420);
    this.events.effect?.({ type: "hurt", damage });
    if (this.life > 0) {
      this.reportLife();
      return;
    }
    const entrance = entranceTile(this.room.layout);
    this.life = PLAYER_LIFE;
    this.safeUntil = time + FALL_GRACE_MS;
    this.events.fall?.(entrance.x, entrance.y);
    this.gatherMinions(this.selfId, entrance);
    this.reportLife();
  }

  private reportLife(always = false): void {
    const shown = Math.floor(this.life);
    if (!always && shown === this.reportedLife) return;
    this.reportedLife = shown;
    this.events.life?.(shown, PLAYER_LIFE);
  }

  // The update.

  update(options: { decorating?: boolean } = {}): void {
    const now = this.now();
    const dt = this.lastUpdate === null ? 0 : Math.min(0.25, Math.max(0, (now - this.lastUpdate) / 1000));
    this.lastUpdate = now;
    this.updateFoes(now);
    this.updatePowers(now, dt);
    this.updateBoss(now);
    this.updateLife(now, dt);
    if (!options.decorating) this.updateGate(now);
    while (this.hitsDue.length > 0) this.events.hit?.(this.hitsDue.splice(0, HITS_PER_REPORT_MAX));
  }

  /** The powers' share of an update: summons and their minions, swings and bursts, flying cuts, bolts. */
  updatePowers(now = this.now(), dt = 0): void {
    this.updateSummons(now, dt);
    this.updateStrikes(now);
    this.updateWaves(now, dt);
    this.updateBolts(now);
  }

  private hit(by: string, foe: Foe, damage: number): void {
    if (by === this.selfId) this.hitsDue.push({ id: foe.id, damage });
  }

  private place(foe: Foe, now: number): void {
    if (foe.kind === "boss") return;
    const pose = monsterPosition(foe as Foe & { kind: MonsterKind }, Math.max(0, now - foe.born));
    foe.at = { x: pose.x, y: pose.y };
    foe.lift = pose.lift;
    foe.heading = pose.heading;
  }

  private updateFoes(now: number): void {
    for (const [id, foe] of this.foes) {
      if (foe.goneAt !== null) {
        if (now - foe.goneAt >= FOE_GONE_MS) this.foes.delete(id);
        continue;
      }
      this.place(foe, now);
    }
  }

  private updateStrikes(now: number): void {
    const foes = this.standingFoes(now);
    for (const [userId, strike] of this.strikes) {
      const cat = this.cats.cat(userId);
      if (!strike.landed && now - strike.at >= STRIKE_MS * SWING_LANDS) {
        strike.landed = true;
        if (cat) {
          const damage = strike.power === "wave" ? skillDamage.wave.swing : skillDamage.slash.swing;
          for (const foe of swingLands(cat, cat.facing, foes)) this.hit(userId, foe, damage);
          this.events.effect?.({ type: "swing", userId, power: strike.power });
          if (strike.power === "wave") {
            const step = facingStep(cat.facing);
            this.waves.push({
              x: cat.x + step.x * WAVE_START,
              y: cat.y + step.y * WAVE_START,
              dx: step.x,
              dy: step.y,
              flown: 0,
              by: userId,
              through: new Set(),
            });
          }
        }
      }
      if (now - strike.at >= STRIKE_MS) this.strikes.delete(userId);
    }
    for (const [userId, shadows] of this.shadows) {
      const cat = this.cats.cat(userId);
      if (!shadows.burst && now - shadows.at >= SHADOWS_MS * BURST_AT) {
        shadows.burst = true;
        if (cat) {
          for (const foe of foes)
            if (gapTo(cat, foe) <= BURST_REACH) this.hit(userId, foe, skillDamage.shadows.burst);
        }
      }
      if (now - shadows.at >= SHADOWS_MS) this.shadows.delete(userId);
    }
    for (const [userId, raised] of this.shields) if (now - raised >= SHIELD_MS) this.shields.delete(userId);
  }

  private updateWaves(now: number, dt: number): void {
    const foes = this.standingFoes(now);
    this.waves = this.waves.filter((wave) => {
      // Small steps, so that a long frame cannot carry the cut past a foe or through a wall.
      let left = WAVE_SPEED * dt;
      do {
        const tile = rounded(wave);
        if (!this.room.canStandOn(tile.x, tile.y)) {
          this.events.effect?.({ type: "wave-ended", x: wave.x, y: wave.y, blocked: true });
          return false;
        }
        for (const foe of foes) {
          if (wave.through.has(foe.id) || gapTo(wave, foe) > WAVE_REACH) continue;
          wave.through.add(foe.id);
          this.hit(wave.by, foe, skillDamage.wave.flying);
        }
        if (wave.flown >= WAVE_RANGE) {
          this.events.effect?.({ type: "wave-ended", x: wave.x, y: wave.y, blocked: false });
          return false;
        }
        const step = Math.min(left, WAVE_STEP, WAVE_RANGE - wave.flown);
        wave.x += wave.dx * step;
        wave.y += wave.dy * step;
        wave.flown += step;
        left -= step;
      } while (left > 1e-9);
      return true;
    });
  }

  private updateSummons(now: number, dt: number): void {
    const foes = this.standingFoes(now);
    for (const [key, summon] of this.summons) {
      const owner = this.cats.cat(summon.owner);
      if (!owner || now >= summon.until) {
        this.summons.delete(key);
        continue;
      }
      if (!powersOf(owner.look).includes(summonPower[summon.kind])) {
        summon.until = Math.min(summon.until, now + SUMMON_FADE_MS);
      }
      const fighting = foes.length > 0 && now < summon.until - SUMMON_FADE_MS;
      const fits = this.fits(owner);
      const follow = 1 - Math.exp(-MINION_FOLLOW_RATE * dt);
      for (const minion of summon.minions) {
        if (fighting && this.minionFights(summon, owner, minion, foes, now, dt)) continue;
        const home = minionSpot(owner, minion, fits);
        minion.x += (home.x - minion.x) * follow;
        minion.y += (home.y - minion.y) * follow;
      }
    }
  }

  /** One minion's turn in a fight; false when it has nothing to go for and idles by its owner. */
  private minionFights(
    summon: Summon,
    owner: FightCat,
    minion: Minion,
    foes: Foe[],
    now: number,
    dt: number,
  ): boolean {
    if (minion.unit === "mage") {
      const target = nearest(
        minion,
        foes.filter((foe) => gapTo(minion, foe) <= MAGE_RANGE),
      );
      if (target && now >= minion.nextAt) {
        minion.nextAt = now + 1000 + this.random() * 400;
        this.bolts.push({ x: minion.x, y: minion.y, foeId: target.id, born: now, by: summon.owner });
      }
      return false;
    }
    const target = nearest(
      minion,
      foes.filter((foe) => gapTo(owner, foe) <= MINION_LEASH),
    );
    if (!target) return false;
    const unit = melee[minion.unit];
    const dx = target.at.x - minion.x;
    const dy = target.at.y - minion.y;
    const distance = Math.hypot(dx, dy);
    const stop = 0.8 + target.reach;
    if (distance > stop) {
      const approach = 1 - Math.exp(-unit.rate * dt);
      minion.x += (target.at.x - (dx / distance) * stop - minion.x) * approach;
      minion.y += (target.at.y - (dy / distance) * stop - minion.y) * approach;
    }
    if (now >= minion.nextAt && gapTo(minion, target) <= unit.range) {
      minion.nextAt = now + unit.every + this.random() * 200;
      if (minion.unit === "giant") {
        for (const foe of foes)
          if (gapTo(target.at, foe) <= SLAM_REACH) this.hit(summon.owner, foe, unit.damage);
        this.events.effect?.({ type: "slam", x: target.at.x, y: target.at.y });
      } else {
        this.hit(summon.owner, target, unit.damage);
        this.events.effect?.({ type: "cut", x: target.at.x, y: target.at.y, unit: minion.unit });
      }
    }
    return true;
  }

  private updateBolts(now: number): void {
    this.bolts = this.bolts.filter((bolt) => {
      if (now - bolt.born < BOLT_MS) return true;
      const foe = this.foes.get(bolt.foeId);
      if (foe && this.standing(foe, now)) {
        this.hit(bolt.by, foe, skillDamage.summon.mage);
        this.events.effect?.({ type: "bolt-landed", x: foe.at.x, y: foe.at.y });
      }
      return false;
    });
  }

  // The boss.

  private resetBossTurns(): void {
    this.blowDealt = -1;
    this.meteorBeat = -1;
    this.specialSeen = -1;
    this.beamLeg = 0;
    this.pulsesHeard = 0;
    this.huntsCalled = 0;
  }

  private selfCat(): FightCat | null {
    return this.selfId === null ? null : this.cats.cat(this.selfId);
  }

  private updateBoss(now: number): void {
    const boss = this.boss();
    const enraged = boss !== null && boss.life < boss.max / 2;
    const beat = boss ? bossBeat(boss.seed, now - boss.born, enraged) : null;
    this.bossNow = boss && beat ? { foe: boss, beat, enraged } : null;
    if (boss && beat) {
      this.bossTurn(boss, beat, now);
      this.specialTurn(boss, beat, enraged, now);
    } else {
      this.bossSpecial = null;
    }
    this.landMarks(now);
  }

  /** The blows: a meteor preview near the end of the warning, then the blow itself, each once per beat. */
  bossTurn(boss: Foe, beat: BossBeat, now = this.now()): void {
    if (beat.attacks.length === 0) return;
    if (!beat.blow && (1 - beat.warn) * BLOW_WARN_MS <= 460 && this.meteorBeat !== beat.beat) {
      this.meteorBeat = beat.beat;
      this.callMeteors(boss, beat);
    }
    if (beat.blow && this.blowDealt !== beat.beat) {
      this.blowDealt = beat.beat;
      this.events.boss?.("blow");
      this.events.shake?.(3, 340);
      const self = this.selfCat();
      if (self) {
        const tile = rounded(self);
        if (beatHits(beat.attacks, boss, beat.beat, tile.x, tile.y)) this.hurtSelf(BOSS_DAMAGE, now);
      }
    }
  }

  /** Meteors over the tiles the coming blow hits; they only show the danger. */
  callMeteors(boss: Foe, beat: BossBeat): void {
    const warningEnd = boss.born + BOSS_RISE_MS + beat.beat * BEAT_MS + BLOW_WARN_MS;
    const marks = meteorTiles(beat.attacks, boss, beat.beat, this.standableTiles());
    for (const mark of marks) {
      this.meteors.push({
        x: mark.x,
        y: mark.y,
        big: mark.big,
        landAt: meteorLandsAt(warningEnd, mark.order),
        landed: false,
      });
    }
    if (marks.length > 0) this.events.boss?.("meteors");
  }

  private *standableTiles(): Generator<Point> {
    const { cols, rows } = cabinLayouts[this.room.layout];
    const width = Math.max(cols, this.room.land);
    const height = Math.max(rows, this.room.land);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) if (this.room.canStandOn(x, y)) yield { x, y };
    }
  }

  /** The long attacks of the two beats after the blows. */
  specialTurn(boss: Foe, beat: BossBeat, enraged: boolean, now = this.now()): void {
    const special = beat.special;
    if (!special) {
      this.bossSpecial = null;
      return;
    }
    if (this.specialSeen !== special.round) {
      this.specialSeen = special.round;
      this.beamLeg = 0;
      this.pulsesHeard = 0;
      this.huntsCalled = 0;
      this.events.boss?.(`${special.kind}-warn`);
    }
    const self = this.selfCat();
    let beam: BeamState | null = null;
    let pulse: PulseState | null = null;
    if (special.kind === "beam") {
      beam = beamAt(boss.seed, special.round, special.into, enraged);
      if (beam?.live) {
        if (beam.leg > this.beamLeg) {
          this.beamLeg = beam.leg;
          this.events.boss?.("beam");
          this.events.shake?.(2, 260);
        }
        if (self && beam.angles.some((angle) => beamHits(boss.x, boss.y, angle, self.x, self.y))) {
          this.hurtSelf(BOSS_DAMAGE, now);
        }
      }
    } else if (special.kind === "pulse") {
      pulse = pulseRings(boss.seed, special.round, special.into, enraged);
      for (const ring of pulse.rings) {
        if (ring.live && ring.index >= this.pulsesHeard) {
          this.pulsesHeard = ring.index + 1;
          this.events.boss?.("pulse");
          this.events.shake?.(2, 220);
        }
      }
      const rings = pulse;
      if (
        self &&
        rings.rings.some((ring) => ringHits(ring, rings.halfWidth, boss.x, boss.y, self.x, self.y))
      ) {
        this.hurtSelf(BOSS_DAMAGE, now);
      }
    } else {
      this.huntTurn(special, enraged, now);
    }
    this.bossSpecial = { foe: boss, special, enraged, beam, pulse };
  }

  /** Each new hunt marks every cat inside the cabin floor; the marks land later. */
  huntTurn(special: BossSpecial, enraged: boolean, now = this.now()): void {
    const due = huntCount(special.into, enraged);
    while (this.huntsCalled < due) {
      this.huntsCalled++;
      for (const cat of this.cats.all()) {
        const tile = rounded(cat);
        if (!insideCabin(this.room.layout, tile.x, tile.y)) continue;
        this.hunts.push({
          x: cat.x,
          y: cat.y,
          born: now,
          landAt: now + HUNT_LAND_MS,
          mine: cat.userId === this.selfId,
          reach: huntReach(enraged),
          done: false,
        });
      }
      this.events.boss?.("hunt");
    }
  }

  private landMarks(now: number): void {
    for (const meteor of this.meteors) {
      if (meteor.landed || now < meteor.landAt) continue;
      meteor.landed = true;
      this.events.effect?.({ type: "meteor", x: meteor.x, y: meteor.y, big: meteor.big });
      this.events.shake?.(meteor.big ? 2 : 1, 160);
    }
    for (const hunt of this.hunts) {
      if (hunt.done || now < hunt.landAt) continue;
      hunt.done = true;
      this.events.effect?.({ type: "meteor", x: hunt.x, y: hunt.y, big: true });
      this.events.shake?.(2, 160);
      const self = this.selfCat();
      if (hunt.mine && self && Math.hypot(self.x - hunt.x, self.y - hunt.y) <= hunt.reach) {
        this.hurtSelf(BOSS_DAMAGE, now);
      }
    }
    this.meteors = this.meteors.filter((meteor) => now - meteor.landAt < EFFECT_LINGER_MS);
    this.hunts = this.hunts.filter((hunt) => now - hunt.landAt < EFFECT_LINGER_MS);
  }

  private updateLife(now: number, dt: number): void {
    if (!this.danger || this.life >= PLAYER_LIFE || this.boss() !== null) return;
    const resting = (now - this.hurtAt - REGEN_AFTER_MS) / 1000;
    if (resting <= 0) return;
    this.life = Math.min(PLAYER_LIFE, this.life + REGEN_PER_SECOND * Math.min(dt, resting));
    this.reportLife();
  }

  private updateGate(now: number): void {
    const self = this.selfCat();
    if (this.gate !== "open" || !self || now - this.gateAt < GATE_AGAIN_MS) return;
    const gate = this.gateTile();
    const tile = rounded(self);
    if (tile.x !== gate.x || tile.y !== gate.y) return;
    this.gateAt = now;
    this.events.gate?.();
  }
}

const summonKey = (userId: string, kind: SummonKind) => `${userId}:${kind}`;

function nearest(from: Point, foes: readonly Foe[]): Foe | null {
  let best: Foe | null = null;
  let bestGap = Infinity;
  for (const foe of foes) {
    const gap = gapTo(from, foe);
    if (gap < bestGap) {
      best = foe;
      bestGap = gap;
    }
  }
  return best;
}
