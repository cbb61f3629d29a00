// The powers cats cast from their outfits: swings and the waves they throw, shields, and shadows bursting on the
// foes around, with the own user's cooldowns; summons are handed to the summons.
import { facingStep, gapTo, swingLands } from "./arena.ts";
import { SHIELD_MS, skillDamage, STRIKE_MS } from "./catalogues.ts";
import type { PowerId } from "./enums.ts";
import type { FightFoes } from "./fight-foes.ts";
import type { FightSummons } from "./fight-summons.ts";
import { rounded, type FightSetting, type Shadows, type Strike, type Wave } from "./fight-types.ts";

export const SHADOWS_MS = 1700;
const SWING_LANDS = 0.46;
const BURST_AT = 0.12;
const BURST_REACH = 2.2;
const WAVE_START = 0.75;
const WAVE_SPEED = 9.5;
const WAVE_RANGE = 5;
const WAVE_REACH = 0.8;
const WAVE_STEP = 0.25;
const STRIKE_SEED_LIMIT = 2147483647;

export class FightPowers {
  readonly strikes = new Map<string, Strike>();
  /** When each cat raised its shield. */
  readonly shields = new Map<string, number>();
  readonly shadows = new Map<string, Shadows>();
  waves: Wave[] = [];
  private readonly cooldownUntil = new Map<PowerId, number>();

  constructor(
    private readonly setting: FightSetting,
    private readonly foes: FightFoes,
    private readonly summons: FightSummons,
  ) {}

  cooldownLeft(power: PowerId): number {
    return Math.max(0, (this.cooldownUntil.get(power) ?? -Infinity) - this.setting.now());
  }

  /**
   * The local user casts: the power (the outfit's first when none is given) must be the outfit's and cooled down.
   * Answers what to send to the others, with the random seed their summons are drawn from.
   */
  castOwn(power?: PowerId): { power: PowerId; seed: number } | null {
    if (this.setting.selfId === null) return null;
    const cat = this.setting.cats.cat(this.setting.selfId);
    const chosen = power ?? this.setting.powers.powersOf(cat?.look)[0];
    if (!chosen || this.cooldownLeft(chosen) > 0) return null;
    const seed = Math.floor(this.setting.random() * STRIKE_SEED_LIMIT);
    const cast = this.cast(this.setting.selfId, chosen, seed);
    if (cast) this.cooldownUntil.set(cast, this.setting.now() + this.setting.powers.rule(cast).cooldownMs);
    return cast ? { power: cast, seed } : null;
  }

  /** A cat casts a power of its outfit; answers the power used, or null when the outfit lacks it. */
  cast(userId: string, power?: PowerId, seed?: number): PowerId | null {
    const cat = this.setting.cats.cat(userId);
    if (!cat) return null;
    const powers = this.setting.powers.powersOf(cat.look);
    const chosen = power ?? powers[0];
    if (!chosen || !powers.includes(chosen)) return null;
    const now = this.setting.now();
    const summonSeed = seed ?? Math.floor(this.setting.random() * STRIKE_SEED_LIMIT);
    this.setting.powers.rule(chosen).cast({
      swing: (swing) => this.strikes.set(userId, { power: chosen, swing, at: now, landed: false }),
      raiseShield: () => this.shields.set(userId, now),
      castShadows: () => this.shadows.set(userId, { at: now, burst: false }),
      summon: (kind) => this.summons.summon(cat, now, kind, summonSeed),
    });
    return chosen;
  }

  /** A cat left the room: its summons and effects go with it. */
  removeCat(userId: string): void {
    this.summons.remove(userId);
    this.strikes.delete(userId);
    this.shields.delete(userId);
    this.shadows.delete(userId);
  }

  /** Swings land, shadows burst, shields drop and waves fly on. */
  update(now: number, dt: number): void {
    this.updateStrikes(now);
    this.updateWaves(now, dt);
  }

  private updateStrikes(now: number): void {
    const foes = this.foes.standingFoes(now);
    for (const [userId, strike] of this.strikes) {
      const cat = this.setting.cats.cat(userId);
      if (!strike.landed && now - strike.at >= STRIKE_MS * SWING_LANDS) {
        strike.landed = true;
        if (cat) {
          for (const foe of swingLands(cat, cat.facing, foes))
            this.setting.hit(userId, foe, strike.swing.damage);
          this.setting.events.effect?.({ type: "swing", userId, power: strike.power });
          if (strike.swing.throwsWave) {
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
      const cat = this.setting.cats.cat(userId);
      if (!shadows.burst && now - shadows.at >= SHADOWS_MS * BURST_AT) {
        shadows.burst = true;
        if (cat) {
          for (const foe of foes)
            if (gapTo(cat, foe) <= BURST_REACH) this.setting.hit(userId, foe, skillDamage.shadows.burst);
        }
      }
      if (now - shadows.at >= SHADOWS_MS) this.shadows.delete(userId);
    }
    for (const [userId, raised] of this.shields) if (now - raised >= SHIELD_MS) this.shields.delete(userId);
  }

  private updateWaves(now: number, dt: number): void {
    const foes = this.foes.standingFoes(now);
    this.waves = this.waves.filter((wave) => {
      // Small steps, so that a long frame cannot carry the cut past a foe or through a wall.
      let left = WAVE_SPEED * dt;
      do {
        const tile = rounded(wave);
        if (!this.setting.room().canStandOn(tile.x, tile.y)) {
          this.setting.events.effect?.({ type: "wave-ended", x: wave.x, y: wave.y, blocked: true });
          return false;
        }
        for (const foe of foes) {
          if (wave.through.has(foe.id) || gapTo(wave, foe) > WAVE_REACH) continue;
          wave.through.add(foe.id);
          this.setting.hit(wave.by, foe, skillDamage.wave.flying);
        }
        if (wave.flown >= WAVE_RANGE) {
          this.setting.events.effect?.({ type: "wave-ended", x: wave.x, y: wave.y, blocked: false });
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
}
