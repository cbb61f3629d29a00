// The fight every client in an arena animates by itself from seeds and ages, so that all cats see the same fight
// without a stream of positions. Whatever decides something (a pattern, a tile, a minion's kind) is drawn with
// `seededUnit` in integer maths; trigonometry only places things.
import { arenaMonsters } from "./catalogues.ts";
import type { MonsterKind, SeatFacing } from "./enums.ts";

const TAU = Math.PI * 2;
const degrees = (value: number) => (value * Math.PI) / 180;

/** A value in [0, 1) that every client derives alike from a seed and an index (murmur3's finaliser). */
export function seededUnit(seed: number, index: number): number {
  let n = (seed ^ Math.imul(index + 1, 2654435761)) >>> 0;
  n = Math.imul(n ^ (n >>> 15), 2246822507) >>> 0;
  n = Math.imul(n ^ (n >>> 13), 3266489909) >>> 0;
  n = (n ^ (n >>> 16)) >>> 0;
  return n / 4294967296;
}

export interface Point {
  x: number;
  y: number;
}

// Timing and reach of the fight, shared by the simulation and whatever draws it.
export const FOE_RISE_MS = 420;
/** A foe can be hit from 60 % of its rise. */
export const FOE_STANDING_MS = FOE_RISE_MS * 0.6;
export const FOE_GONE_MS = 460;
export const BOSS_RISE_MS = 1600;
export const BOSS_REACH = 1.1;
export const BOSS_DAMAGE = 25;
export const BEAT_MS = 3400;
export const BLOW_WARN_MS = 1500;
/** The blow window ends this long after the warning. */
export const BLOW_MS = 260;
export const SPECIAL_MS = 6800;
export const METEOR_FALL_MS = 460;
export const METEORS_PER_BEAT = 18;
export const HUNT_LAND_MS = 850;

export interface MonsterPose {
  x: number;
  y: number;
  /** 0 on the floor, 1 at the top of a hop. */
  lift: number;
  heading: Point;
}

export interface MonsterMotion {
  kind: MonsterKind;
  x: number;
  y: number;
  seed: number;
}

export function monsterPosition(monster: MonsterMotion, age: number): MonsterPose {
  const { kind, x, y, seed } = monster;
  const roam = arenaMonsters[kind].roam;
  if (kind === "slime") {
    const point = (k: number): Point => ({
      x: x + (seededUnit(seed, 10 + 2 * k) * 2 - 1) * roam * 0.7,
      y: y + (seededUnit(seed, 11 + 2 * k) * 2 - 1) * roam * 0.7,
    });
    const hop = Math.floor(age / 1100);
    const s = Math.min(1, (age % 1100) / 550);
    const from = point(hop);
    const to = point(hop + 1);
    const heading = { x: to.x - from.x, y: to.y - from.y };
    // Landed for the rest of the hop: exactly on the point and the floor, which sin(π) and the sum miss by a hair.
    if (s === 1) return { x: to.x, y: to.y, lift: 0, heading };
    return { x: from.x + heading.x * s, y: from.y + heading.y * s, lift: Math.sin(s * Math.PI), heading };
  }
  const t = age / 1000;
  const s = seededUnit(seed, 1) * TAU;
  const o = seededUnit(seed, 2) * TAU;
  const c = kind === "skeleton" ? 0.75 : 0.34;
  const d = c * (0.8 + seededUnit(seed, 3) * 0.4);
  const f = c * (0.55 + seededUnit(seed, 4) * 0.35);
  return {
    x: x + Math.sin(t * d + s) * roam * 0.75,
    y: y + Math.sin(t * f + o) * roam * 0.75,
    lift: 0,
    heading: { x: Math.cos(t * d + s) * d, y: Math.cos(t * f + o) * f },
  };
}

export const bossPatterns = ["ring", "far", "cross", "saltire", "rain"] as const;
export type BossPattern = (typeof bossPatterns)[number];
export const specialKinds = ["beam", "pulse", "hunt"] as const;
export type SpecialKind = (typeof specialKinds)[number];

export interface BossSpecial {
  kind: SpecialKind;
  round: number;
  /** Milliseconds into the special. */
  into: number;
}

export interface BossBeat {
  beat: number;
  /** The patterns of a blow beat; empty while the boss rests or runs a special. */
  attacks: BossPattern[];
  /** 0..1 over the blow's warning. */
  warn: number;
  blow: boolean;
  special?: BossSpecial;
}

/** Each round: a blow, another blow, then a special over two beats. Enraged, every blow holds two patterns. */
export function bossBeat(seed: number, since: number, enraged: boolean): BossBeat | null {
  const a = since - BOSS_RISE_MS;
  if (a < 0) return null;
  const s = Math.floor(a / BEAT_MS);
  const round = Math.floor(s / 4);
  if (s % 4 >= 2) {
    const h = Math.floor(seededUnit(seed, 700) * 3);
    const p = 1 + Math.floor(seededUnit(seed, 701) * 2);
    const beat = 4 * round + 2;
    const kind = specialKinds[(h + round * p) % 3];
    return { beat, attacks: [], warn: 0, blow: false, special: { kind, round, into: a - beat * BEAT_MS } };
  }
  const c = a - s * BEAT_MS;
  if (c > BLOW_WARN_MS + BLOW_MS) return { beat: s, attacks: [], warn: 0, blow: false };
  const first = bossPatterns[Math.floor(seededUnit(seed, 100 + s) * 5)];
  const attacks: BossPattern[] = [first];
  if (enraged) {
    // Ring and far together would leave no safe tile.
    const candidates = bossPatterns.filter(
      (p) => p !== first && !(first === "ring" && p === "far") && !(first === "far" && p === "ring"),
    );
    attacks.push(candidates[Math.floor(seededUnit(seed, 300 + s) * candidates.length)]);
  }
  return { beat: s, attacks, warn: Math.min(1, c / BLOW_WARN_MS), blow: c >= BLOW_WARN_MS };
}

/** The seven spots of a rain blow. */
export function rainSpots(bossX: number, bossY: number, seed: number, beat: number): Point[] {
  const spots: Point[] = [];
  for (let p = 0; p < 7; p++) {
    const angle = seededUnit(seed, 1000 + beat * 16 + p) * TAU;
    const distance = 1.5 + seededUnit(seed, 2000 + beat * 16 + p) * 5.5;
    spots.push({ x: bossX + Math.cos(angle) * distance, y: bossY + Math.sin(angle) * distance });
  }
  return spots;
}

export function attackHits(
  pattern: BossPattern,
  bossX: number,
  bossY: number,
  seed: number,
  beat: number,
  x: number,
  y: number,
): boolean {
  const d = x - bossX;
  const f = y - bossY;
  // sqrt is exactly rounded everywhere, unlike hypot, so every client marks the same tiles.
  const h = Math.sqrt(d * d + f * f);
  switch (pattern) {
    case "ring":
      return h <= 3.4;
    case "far":
      return h > 2.6;
    case "cross":
      return Math.abs(d) <= 1 || Math.abs(f) <= 1;
    case "saltire":
      return Math.abs(d - f) <= 1.2 || Math.abs(d + f) <= 1.2;
    case "rain":
      return rainSpots(bossX, bossY, seed, beat).some((spot) => {
        const dx = x - spot.x;
        const dy = y - spot.y;
        return Math.sqrt(dx * dx + dy * dy) <= 1.6;
      });
  }
}

export const beatHits = (
  attacks: readonly BossPattern[],
  boss: Point & { seed: number },
  beat: number,
  x: number,
  y: number,
): boolean => attacks.some((pattern) => attackHits(pattern, boss.x, boss.y, boss.seed, beat, x, y));

export interface MeteorMark {
  x: number;
  y: number;
  /** The tile's seeded order value in [0, 1): it both ranks the tile and spreads the landing times. */
  order: number;
  big: boolean;
}

/**
 * The tiles a blow's meteors fall on: of the standable tiles any pattern of the beat hits, the 18 with the lowest
 * order values, lowest first; every fourth is big. A meteor lands `METEOR_LEAD_MS` before the blow plus order × 260.
 */
export function meteorTiles(
  attacks: readonly BossPattern[],
  boss: Point & { seed: number },
  beat: number,
  tiles: Iterable<Point>,
): MeteorMark[] {
  const marks: MeteorMark[] = [];
  for (const { x, y } of tiles) {
    if (!beatHits(attacks, boss, beat, x, y)) continue;
    marks.push({ x, y, order: seededUnit(boss.seed, 5000 + beat * 977 + x * 31 + y), big: false });
  }
  marks.sort((a, b) => a.order - b.order || a.y - b.y || a.x - b.x);
  return marks.slice(0, METEORS_PER_BEAT).map((mark, rank) => ({ ...mark, big: rank % 4 === 0 }));
}

export const METEOR_LEAD_MS = 70;
export const METEOR_SPREAD_MS = 260;

/** When a meteor of a blow lands, from the end of the blow's warning. */
export const meteorLandsAt = (warningEnd: number, order: number): number =>
  warningEnd - METEOR_LEAD_MS + order * METEOR_SPREAD_MS;

export interface BeamState {
  /** The beam's angle, and when enraged the opposite one as well. */
  angles: number[];
  /** The angle where the sweep starts. */
  start: number;
  /** +1 or −1. */
  turn: number;
  /** How far it has swept from the start, and how far it still goes, in radians (negative on the way back). */
  swept: number;
  remaining: number;
  warn: number;
  live: boolean;
  /** 0 while warning, 1 on the way out (and the pause), 2 on the way back. */
  leg: 0 | 1 | 2;
}

/** How far the beam sweeps back after its pause, in radians. */
export const beamBackSweep = (enraged: boolean): number => degrees(enraged ? 140 : 250);

/** The beam of a special round: a warning, a sweep, a pause and a sweep back; null once it is over. */
export function beamAt(seed: number, round: number, into: number, enraged: boolean): BeamState | null {
  if (into < 0 || into >= 6700) return null;
  const start = seededUnit(seed, 800 + round) * TAU;
  const turn = seededUnit(seed, 900 + round) < 0.5 ? 1 : -1;
  const sweep = degrees(enraged ? 100 : 150);
  const back = beamBackSweep(enraged);
  let swept: number;
  let remaining: number;
  let leg: 0 | 1 | 2 = 1;
  if (into < 1200) {
    swept = 0;
    remaining = sweep;
    leg = 0;
  } else if (into < 3600) {
    swept = (sweep * (into - 1200)) / 2400;
    remaining = sweep - swept;
  } else if (into < 3900) {
    swept = sweep;
    remaining = -back;
  } else {
    const g = (into - 3900) / 2800;
    swept = sweep - back * g;
    remaining = -back * (1 - g);
    leg = 2;
  }
  const angle = start + turn * swept;
  return {
    angles: enraged ? [angle, angle + Math.PI] : [angle],
    start,
    turn,
    swept,
    remaining,
    warn: Math.min(1, into / 1200),
    live: into >= 1200,
    leg,
  };
}

export function beamHits(bossX: number, bossY: number, angle: number, x: number, y: number): boolean {
  const dx = x - bossX;
  const dy = y - bossY;
  const along = dx * Math.cos(angle) + dy * Math.sin(angle);
  const across = Math.abs(-dx * Math.sin(angle) + dy * Math.cos(angle));
  return along >= 0.9 && across <= 0.5;
}

/** How far from the boss the beam reaches: half a tile past the room's edge. */
export function beamEnd(bossX: number, bossY: number, angle: number, cols: number, rows: number): number {
  const outside = (d: number) => {
    const x = bossX + Math.cos(angle) * d;
    const y = bossY + Math.sin(angle) * d;
    return x < -0.5 || y < -0.5 || x > cols - 0.5 || y > rows - 0.5;
  };
  let d = 0.9;
  while (!outside(d) && d < 200) d += 0.25;
  return d;
}

export interface FireRing {
  index: number;
  /** The angle of the ring's safe gap. */
  gap: number;
  /** Charging: 0..1 over the 600 ms before it goes live; 1 once live. */
  charge: number;
  live: boolean;
  radius: number;
  /** Milliseconds into the special when it goes live. */
  liveAt: number;
}

export interface PulseState {
  halfWidth: number;
  /** Every ring's gap, shown or not. */
  gaps: number[];
  /** The rings charging or live now. */
  rings: FireRing[];
}

const RING_START = 1.2;
const RING_GROWTH = 5;
const RING_END = 13;

/** Fire rings with a safe gap each; each gap turns from the one before by a seeded step. */
export function pulseRings(seed: number, round: number, into: number, enraged: boolean): PulseState {
  const count = enraged ? 4 : 3;
  const interval = enraged ? 1250 : 1800;
  const halfWidth = degrees(enraged ? 30 : 38);
  const gaps = [seededUnit(seed, 1100 + round) * TAU];
  for (let k = 1; k < count; k++) {
    const step = enraged
      ? degrees(30 + seededUnit(seed, 1300 + round * 8 + k) * 35)
      : degrees(40 + seededUnit(seed, 1300 + round * 8 + k) * 50);
    const sign = seededUnit(seed, 1200 + round * 8 + k) < 0.5 ? 1 : -1;
    gaps.push(gaps[k - 1] + sign * step);
  }
  const rings: FireRing[] = [];
  for (let k = 0; k < count; k++) {
    const liveAt = 600 + k * interval;
    if (into < liveAt - 600) continue;
    const live = into >= liveAt;
    const radius = live ? RING_START + (RING_GROWTH * (into - liveAt)) / 1000 : RING_START;
    if (radius > RING_END) continue;
    rings.push({
      index: k,
      gap: gaps[k],
      charge: live ? 1 : (into - (liveAt - 600)) / 600,
      live,
      radius,
      liveAt,
    });
  }
  return { halfWidth, gaps, rings };
}

/** The smallest angle between two directions, 0..π. */
export function angleBetween(a: number, b: number): number {
  const d = (((a - b) % TAU) + TAU) % TAU;
  return d > Math.PI ? TAU - d : d;
}

export function ringHits(
  ring: Pick<FireRing, "gap" | "radius" | "live">,
  halfWidth: number,
  bossX: number,
  bossY: number,
  x: number,
  y: number,
): boolean {
  if (!ring.live) return false;
  const dx = x - bossX;
  const dy = y - bossY;
  if (Math.abs(Math.hypot(dx, dy) - ring.radius) > 0.45) return false;
  return angleBetween(Math.atan2(dy, dx), ring.gap) > halfWidth;
}

/** How many hunts a hunting special has called by this time. */
export function huntCount(into: number, enraged: boolean): number {
  const interval = enraged ? 650 : 900;
  if (into < 500) return 0;
  const most = Math.floor((SPECIAL_MS - HUNT_LAND_MS - 800) / interval) + 1;
  return Math.min(most, Math.floor((into - 500) / interval) + 1);
}

export const huntReach = (enraged: boolean): number => (enraged ? 1.6 : 1.3);

/** A cat's facing as a unit step on the floor. */
export function facingStep(facing: SeatFacing): Point {
  switch (facing) {
    case "se":
      return { x: 1, y: 0 };
    case "nw":
      return { x: -1, y: 0 };
    case "sw":
      return { x: 0, y: 1 };
    case "ne":
      return { x: 0, y: -1 };
  }
}

export interface Reachable {
  at: Point;
  reach: number;
}

/** The distance from a point to a foe's edge. */
export const gapTo = (point: Point, foe: Reachable): number =>
  Math.max(0, Math.hypot(foe.at.x - point.x, foe.at.y - point.y) - foe.reach);

export const SWING_REACH = 1.7;

/**
 * The foes a swing lands on: within reach and not behind the cat. The offset is not normalised, so a foe on the
 * cat's own point counts as in front.
 */
export function swingLands<F extends Reachable>(cat: Point, facing: SeatFacing, foes: Iterable<F>): F[] {
  const step = facingStep(facing);
  const hit: F[] = [];
  for (const foe of foes) {
    if (gapTo(cat, foe) > SWING_REACH) continue;
    if ((foe.at.x - cat.x) * step.x + (foe.at.y - cat.y) * step.y > -0.3) hit.push(foe);
  }
  return hit;
}

export type SummonKind = "necromancer" | "soldier";
export type MinionUnit = "mage" | "blade" | "giant" | "soldier";

export interface MinionPlan {
  unit: MinionUnit;
  /** The offset from the owner at full length. */
  ox: number;
  oy: number;
}

/** The minions of a summon: their units (seeded) and where they stand around the owner. */
export function summonMinions(kind: SummonKind, seed: number): MinionPlan[] {
  const count = kind === "soldier" ? 4 : 5;
  const radius = kind === "soldier" ? 1.3 : 1.45;
  const start = seededUnit(seed, 0) * TAU;
  const plans: MinionPlan[] = [];
  let giants = 0;
  for (let m = 0; m < count; m++) {
    let unit: MinionUnit = "soldier";
    if (kind === "necromancer") {
      const u = seededUnit(seed, 10 + m);
      unit = u < 0.4 ? "mage" : u < 0.78 ? "blade" : "giant";
      if (unit === "giant" && ++giants > 2) unit = seededUnit(seed, 30 + m) < 0.5 ? "mage" : "blade";
    }
    const angle = start + (m * TAU) / count;
    const r = unit === "giant" ? radius + 0.35 : radius;
    plans.push({ unit, ox: Math.cos(angle) * r, oy: Math.sin(angle) * r });
  }
  return plans;
}

/** Where a minion stands: its full offset, else 60 % or 30 % of it, else the owner's own tile. */
export function minionSpot(
  owner: Point,
  plan: Pick<MinionPlan, "ox" | "oy">,
  fits: (at: Point) => boolean,
): Point {
  for (const share of [1, 0.6, 0.3]) {
    const at = { x: owner.x + plan.ox * share, y: owner.y + plan.oy * share };
    if (fits(at)) return at;
  }
  return { x: owner.x, y: owner.y };
}
