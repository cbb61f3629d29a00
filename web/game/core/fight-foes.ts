// The foes of a fight: monsters and the boss as the service lists them, rising, walking their paths, hurt and
// fading, and which of them can be struck.
import { BOSS_REACH, FOE_GONE_MS, FOE_STANDING_MS, gapTo, monsterPosition, type Point } from "./arena.ts";
import { arenaBoss, arenaMonsters } from "./catalogues.ts";
import type { MonsterKind } from "./enums.ts";
import type { ArenaBoss, ArenaMonster } from "./records.ts";
import type { Foe, HurtOutcome } from "./fight-types.ts";

export class FightFoes {
  readonly foes = new Map<string, Foe>();

  /** `bossRose` is told of each new boss. */
  constructor(
    private readonly now: () => number,
    private readonly bossRose: () => void,
  ) {}

  standing(foe: Foe, now = this.now()): boolean {
    return foe.goneAt === null && now - foe.born >= FOE_STANDING_MS;
  }

  standingFoes(now: number): Foe[] {
    return [...this.foes.values()].filter((foe) => this.standing(foe, now));
  }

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
      if (isBoss) this.bossRose();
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

  /** The boss still up, if any. */
  boss(): Foe | null {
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

  /** Walks the foes up along their paths and drops those gone long enough. */
  update(now: number): void {
    for (const [id, foe] of this.foes) {
      if (foe.goneAt !== null) {
        if (now - foe.goneAt >= FOE_GONE_MS) this.foes.delete(id);
        continue;
      }
      this.place(foe, now);
    }
  }

  private place(foe: Foe, now: number): void {
    if (foe.kind === "boss") return;
    const pose = monsterPosition(foe as Foe & { kind: MonsterKind }, Math.max(0, now - foe.born));
    foe.at = { x: pose.x, y: pose.y };
    foe.lift = pose.lift;
    foe.heading = pose.heading;
  }
}

/** The foe nearest a point, by the gap to its reach. */
export function nearest(from: Point, foes: readonly Foe[]): Foe | null {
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
