// The fight state of one arena room, without any drawing: foes, the boss's turns, the own cat's life, powers,
// summons and minions, and the hits of the local user. Time and randomness that need not agree between clients
// come in from outside, so that the whole of it runs under a fake clock.
import type { BossBeat, BossSpecial, Point, SummonKind } from "./arena.ts";
import { cabinLayouts } from "./catalogues.ts";
import type { PowerId } from "./enums.ts";
import { BossTurns } from "./fight-boss.ts";
import { FightFoes } from "./fight-foes.ts";
import { PlayerLife } from "./fight-life.ts";
import { FightPowers } from "./fight-powers.ts";
import { FightSummons } from "./fight-summons.ts";
import {
  rounded,
  selfCat,
  type Bolt,
  type BossNow,
  type BossSpecialNow,
  type FightCat,
  type FightEvents,
  type FightOptions,
  type FightRoom,
  type FightSetting,
  type Foe,
  type Hit,
  type HuntMark,
  type HurtOutcome,
  type Meteor,
  type Shadows,
  type Strike,
  type Summon,
  type Wave,
} from "./fight-types.ts";
import { HITS_PER_REPORT_MAX, type ArenaBoss, type ArenaMonster } from "./records.ts";

export * from "./fight-types.ts";
export {
  FALL_GRACE_MS,
  HURT_GRACE_MS,
  REGEN_AFTER_MS,
  REGEN_PER_SECOND,
  SHIELD_GRACE_MS,
} from "./fight-life.ts";
export { SHADOWS_MS } from "./fight-powers.ts";
export { SUMMON_FADE_MS, SUMMON_MS } from "./fight-summons.ts";

export const GATE_AGAIN_MS = 2500;

export class FightState {
  gate: "open" | "shut" | null = null;

  private room: FightRoom;
  private readonly setting: FightSetting;
  private readonly events: FightEvents;
  private readonly roster: FightFoes;
  private readonly band: FightSummons;
  private readonly powers: FightPowers;
  private readonly turns: BossTurns;
  private readonly own: PlayerLife;
  private hitsDue: Hit[] = [];
  private lastUpdate: number | null = null;
  private gateAt = -Infinity;

  constructor(options: FightOptions) {
    this.room = options.room;
    this.events = options.events ?? {};
    const selfId = options.selfId;
    this.setting = {
      selfId,
      cats: options.cats,
      room: () => this.room,
      now: options.now,
      random: options.random,
      events: this.events,
      powers: options.powers,
      hit: (by, foe, damage) => {
        if (by === selfId) this.hitsDue.push({ id: foe.id, damage });
      },
    };
    this.turns = new BossTurns(this.setting, (damage, time) => this.hurtSelf(damage, time));
    this.roster = new FightFoes(options.now, () => this.turns.bossRose());
    this.band = new FightSummons(this.setting, this.roster);
    this.powers = new FightPowers(this.setting, this.roster, this.band);
    this.own = new PlayerLife(this.setting, this.powers.shields, (userId, at) =>
      this.gatherMinions(userId, at),
    );
  }

  // What whatever draws the fight reads.

  get foes(): Map<string, Foe> {
    return this.roster.foes;
  }
  get strikes(): Map<string, Strike> {
    return this.powers.strikes;
  }
  /** When each cat raised its shield. */
  get shields(): Map<string, number> {
    return this.powers.shields;
  }
  get shadows(): Map<string, Shadows> {
    return this.powers.shadows;
  }
  get waves(): Wave[] {
    return this.powers.waves;
  }
  get summons(): Map<string, Summon> {
    return this.band.summons;
  }
  get bolts(): Bolt[] {
    return this.band.bolts;
  }
  get meteors(): Meteor[] {
    return this.turns.meteors;
  }
  get hunts(): HuntMark[] {
    return this.turns.hunts;
  }
  get bossNow(): BossNow | null {
    return this.turns.bossNow;
  }
  get bossSpecial(): BossSpecialNow | null {
    return this.turns.bossSpecial;
  }
  /** The room is an arena: the own cat has a life and can be hurt. */
  get danger(): boolean {
    return this.own.danger;
  }
  get life(): number {
    return this.own.life;
  }
  get hurtAt(): number {
    return this.own.hurtAt;
  }
  get safeUntil(): number {
    return this.own.safeUntil;
  }

  setRoom(room: FightRoom): void {
    this.room = room;
  }

  /** The tile of the dungeon's exit gate. */
  gateTile(): Point {
    return { x: Math.floor(cabinLayouts[this.room.layout].cols / 2), y: 0 };
  }

  standing(foe: Foe, now = this.setting.now()): boolean {
    return this.roster.standing(foe, now);
  }

  // Service frames.

  /** The monsters and boss of an arena state: known foes take the new life, new ones rise, missing ones fade. */
  setMonsters(monsters: readonly ArenaMonster[], boss: ArenaBoss | null = null): void {
    this.roster.setMonsters(monsters, boss);
  }

  /** The service's answer to hits: each foe takes its new life; those at 0 are gone. */
  hurtMonsters(hits: readonly { id: string; life: number; damage: number }[]): HurtOutcome[] {
    return this.roster.hurtMonsters(hits);
  }

  bossLife(): { life: number; max: number } | null {
    return this.roster.bossLife();
  }

  monsterCount(): number {
    return this.roster.monsterCount();
  }

  setDanger(on: boolean): void {
    this.own.setDanger(on);
  }

  restoreLife(): void {
    this.own.restore();
  }

  setGate(state: "open" | "shut" | null): void {
    this.gate = state;
  }

  // Powers.

  cooldownLeft(power: PowerId): number {
    return this.powers.cooldownLeft(power);
  }

  /**
   * The local user casts: the power (the outfit's first when none is given) must be the outfit's and cooled down.
   * Answers what to send to the others, with the random seed their summons are drawn from.
   */
  castOwn(power?: PowerId): { power: PowerId; seed: number } | null {
    return this.powers.castOwn(power);
  }

  /** A cat casts a power of its outfit; answers the power used, or null when the outfit lacks it. */
  cast(userId: string, power?: PowerId, seed?: number): PowerId | null {
    return this.powers.cast(userId, power, seed);
  }

  /** A cat's summon of that kind: extended when it was cast again soon enough, else replaced by a new one. */
  summon(cat: FightCat, time: number, kind: SummonKind, seed: number): Summon {
    return this.band.summon(cat, time, kind, seed);
  }

  /** Brings a cat's minions to where it now stands (a door, a portal, a fall). */
  gatherMinions(userId: string, at: Point): void {
    this.band.gatherMinions(userId, at);
  }

  /** A cat left the room: its summons and effects go with it. */
  removeCat(userId: string): void {
    this.powers.removeCat(userId);
  }

  // The player's life.

  /** A blow at the own cat: a shield takes it, else life falls, and at 0 the cat falls back to the entrance. */
  hurtSelf(damage: number, time = this.setting.now()): void {
    this.own.hurt(damage, time);
  }

  // The update.

  update(options: { decorating?: boolean } = {}): void {
    const now = this.setting.now();
    const dt = this.lastUpdate === null ? 0 : Math.min(0.25, Math.max(0, (now - this.lastUpdate) / 1000));
    this.lastUpdate = now;
    this.roster.update(now);
    this.updatePowers(now, dt);
    this.turns.update(now, this.roster.boss());
    this.own.update(now, dt, this.roster.boss() !== null);
    if (!options.decorating) this.updateGate(now);
    while (this.hitsDue.length > 0) this.events.hit?.(this.hitsDue.splice(0, HITS_PER_REPORT_MAX));
  }

  /** The powers' share of an update: summons and their minions, swings and bursts, flying cuts, bolts. */
  updatePowers(now = this.setting.now(), dt = 0): void {
    this.band.update(now, dt);
    this.powers.update(now, dt);
    this.band.updateBolts(now);
  }

  /** The blows: a meteor preview near the end of the warning, then the blow itself, each once per beat. */
  bossTurn(boss: Foe, beat: BossBeat, now = this.setting.now()): void {
    this.turns.bossTurn(boss, beat, now);
  }

  /** Meteors over the tiles the coming blow hits; they only show the danger. */
  callMeteors(boss: Foe, beat: BossBeat): void {
    this.turns.callMeteors(boss, beat);
  }

  /** The long attacks of the two beats after the blows. */
  specialTurn(boss: Foe, beat: BossBeat, enraged: boolean, now = this.setting.now()): void {
    this.turns.specialTurn(boss, beat, enraged, now);
  }

  /** Each new hunt marks every cat inside the cabin floor; the marks land later. */
  huntTurn(special: BossSpecial, enraged: boolean, now = this.setting.now()): void {
    this.turns.huntTurn(special, enraged, now);
  }

  private updateGate(now: number): void {
    const self = selfCat(this.setting);
    if (this.gate !== "open" || !self || now - this.gateAt < GATE_AGAIN_MS) return;
    const gate = this.gateTile();
    const tile = rounded(self);
    if (tile.x !== gate.x || tile.y !== gate.y) return;
    this.gateAt = now;
    this.events.gate?.();
  }
}
