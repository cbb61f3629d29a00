// What cats summon: bands of necromancers and soldiers following their owners, their minions fighting the foes
// within reach, and the mages' bolts in flight.
import { gapTo, minionSpot, summonMinions, type Point, type SummonKind } from "./arena.ts";
import { skillDamage } from "./catalogues.ts";
import type { PowerId } from "./enums.ts";
import { nearest, type FightFoes } from "./fight-foes.ts";
import {
  rounded,
  type Bolt,
  type FightCat,
  type FightSetting,
  type Foe,
  type Minion,
  type Summon,
} from "./fight-types.ts";
import { onGround, sameSide } from "./rules.ts";

export const SUMMON_MS = 9000;
export const SUMMON_FADE_MS = 420;
/** Necromancers cast again are only extended while this young; later a new band replaces them. */
const NECROMANCERS_REFRESH_MS = 2500;
const MINION_LEASH = 4.5;
const MINION_FOLLOW_RATE = 3.2;
const MAGE_RANGE = 6;
const BOLT_MS = 240;
const SLAM_REACH = 1.4;

const melee = {
  soldier: { rate: 5.5, range: 1.15, every: 800, damage: skillDamage.shadows.minion },
  blade: { rate: 6, range: 1.15, every: 720, damage: skillDamage.summon.blade },
  giant: { rate: 2.2, range: 1.45, every: 1500, damage: skillDamage.summon.giant },
} as const;

const summonPower: Record<SummonKind, PowerId> = { necromancer: "summon", soldier: "shadows" };

export class FightSummons {
  readonly summons = new Map<string, Summon>();
  bolts: Bolt[] = [];

  constructor(
    private readonly setting: FightSetting,
    private readonly foes: FightFoes,
  ) {}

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

  /** A cat left the room: its summons go with it. */
  remove(userId: string): void {
    for (const kind of ["necromancer", "soldier"] as const) this.summons.delete(summonKey(userId, kind));
  }

  /** The minions follow their owners or fight; bands whose time or owner is gone end. */
  update(now: number, dt: number): void {
    const foes = this.foes.standingFoes(now);
    for (const [key, summon] of this.summons) {
      const owner = this.setting.cats.cat(summon.owner);
      if (!owner || now >= summon.until) {
        this.summons.delete(key);
        continue;
      }
      if (!this.setting.powers.powersOf(owner.look).includes(summonPower[summon.kind])) {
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
        minion.nextAt = now + 1000 + this.setting.random() * 400;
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
      minion.nextAt = now + unit.every + this.setting.random() * 200;
      if (minion.unit === "giant") {
        for (const foe of foes)
          if (gapTo(target.at, foe) <= SLAM_REACH) this.setting.hit(summon.owner, foe, unit.damage);
        this.setting.events.effect?.({ type: "slam", x: target.at.x, y: target.at.y });
      } else {
        this.setting.hit(summon.owner, target, unit.damage);
        this.setting.events.effect?.({ type: "cut", x: target.at.x, y: target.at.y, unit: minion.unit });
      }
    }
    return true;
  }

  /** Bolts that reached their foe hit it, if it still stands. */
  updateBolts(now: number): void {
    this.bolts = this.bolts.filter((bolt) => {
      if (now - bolt.born < BOLT_MS) return true;
      const foe = this.foes.foes.get(bolt.foeId);
      if (foe && this.foes.standing(foe, now)) {
        this.setting.hit(bolt.by, foe, skillDamage.summon.mage);
        this.setting.events.effect?.({ type: "bolt-landed", x: foe.at.x, y: foe.at.y });
      }
      return false;
    });
  }

  private fits(owner: Point): (at: Point) => boolean {
    const home = rounded(owner);
    return (at) => {
      const tile = rounded(at);
      const room = this.setting.room();
      return onGround(room.layout, room.land, tile.x, tile.y) && sameSide(room.layout, room.land, home, tile);
    };
  }
}

const summonKey = (userId: string, kind: SummonKind) => `${userId}:${kind}`;
