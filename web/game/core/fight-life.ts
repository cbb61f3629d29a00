// The own cat's life in an arena: blows that a shield takes or that hurt, the grace after each, the fall back to
// the entrance at 0, and life regrowing while no boss is up.
import { entranceTile, SHIELD_MS } from "./catalogues.ts";
import type { Point } from "./arena.ts";
import { PLAYER_LIFE } from "./records.ts";
import type { FightSetting } from "./fight-types.ts";

export const SHIELD_GRACE_MS = 450;
export const HURT_GRACE_MS = 900;
export const FALL_GRACE_MS = 2700;
export const REGEN_AFTER_MS = 2500;
export const REGEN_PER_SECOND = 5;

export class PlayerLife {
  /** The room is an arena: the own cat has a life and can be hurt. */
  danger = false;
  life = PLAYER_LIFE;
  hurtAt = -Infinity;
  safeUntil = -Infinity;
  private reportedLife = PLAYER_LIFE;

  /** `shields` are the raised shields by cat; `gather` brings a cat's minions to where it now stands. */
  constructor(
    private readonly setting: FightSetting,
    private readonly shields: Map<string, number>,
    private readonly gather: (userId: string, at: Point) => void,
  ) {}

  setDanger(on: boolean): void {
    this.danger = on;
    this.restore();
  }

  restore(): void {
    this.life = PLAYER_LIFE;
    this.report(true);
  }

  /** A blow at the own cat: a shield takes it, else life falls, and at 0 the cat falls back to the entrance. */
  hurt(damage: number, time: number): void {
    const { selfId, events } = this.setting;
    if (!this.danger || selfId === null || time < this.safeUntil) return;
    if (!this.setting.cats.cat(selfId)) return;
    const shield = this.shields.get(selfId);
    if (shield !== undefined && time - shield < SHIELD_MS) {
      this.shields.delete(selfId);
      this.safeUntil = time + SHIELD_GRACE_MS;
      events.effect?.({ type: "shield-broke", userId: selfId });
      return;
    }
    this.life = Math.max(0, this.life - damage);
    this.hurtAt = time;
    this.safeUntil = time + HURT_GRACE_MS;
    events.shake?.(5, 420);
    events.effect?.({ type: "hurt", damage });
    if (this.life > 0) {
      this.report();
      return;
    }
    const room = this.setting.room();
    const entrance = room.arrivalNear?.(entranceTile(room.layout)) ?? entranceTile(room.layout);
    this.life = PLAYER_LIFE;
    this.safeUntil = time + FALL_GRACE_MS;
    events.fall?.(entrance.x, entrance.y);
    this.gather(selfId, entrance);
    this.report();
  }

  /** Regrows life after a rest from blows, only while no boss is up. */
  update(now: number, dt: number, bossUp: boolean): void {
    if (!this.danger || this.life >= PLAYER_LIFE || bossUp) return;
    const resting = (now - this.hurtAt - REGEN_AFTER_MS) / 1000;
    if (resting <= 0) return;
    this.life = Math.min(PLAYER_LIFE, this.life + REGEN_PER_SECOND * Math.min(dt, resting));
    this.report();
  }

  private report(always = false): void {
    const shown = Math.floor(this.life);
    if (!always && shown === this.reportedLife) return;
    this.reportedLife = shown;
    this.setting.events.life?.(shown, PLAYER_LIFE);
  }
}
