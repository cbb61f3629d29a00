// The boss's turns: its blows with the meteors that foretell them, and its specials (the beam, the rings of fire
// and the hunts), each acting once however many updates fall in a beat.
import {
  BEAT_MS,
  BLOW_WARN_MS,
  BOSS_DAMAGE,
  BOSS_RISE_MS,
  HUNT_LAND_MS,
  beamAt,
  beamHits,
  beatHits,
  bossBeat,
  huntCount,
  huntReach,
  meteorLandsAt,
  meteorTiles,
  pulseRings,
  ringHits,
  type BeamState,
  type BossBeat,
  type BossSpecial,
  type Point,
  type PulseState,
} from "./arena.ts";
import { cabinLayouts, insideCabin } from "./catalogues.ts";
import {
  rounded,
  selfCat,
  type BossNow,
  type BossSpecialNow,
  type FightSetting,
  type Foe,
  type HuntMark,
  type Meteor,
} from "./fight-types.ts";

const EFFECT_LINGER_MS = 420;

export class BossTurns {
  bossNow: BossNow | null = null;
  bossSpecial: BossSpecialNow | null = null;
  meteors: Meteor[] = [];
  hunts: HuntMark[] = [];
  // What the current boss has already done, so that several updates in one beat act once.
  private blowDealt = -1;
  private meteorBeat = -1;
  private specialSeen = -1;
  private beamLeg = 0;
  private pulsesHeard = 0;
  private huntsCalled = 0;

  /** `hurtSelf` deals a blow to the own cat. */
  constructor(
    private readonly setting: FightSetting,
    private readonly hurtSelf: (damage: number, time: number) => void,
  ) {}

  /** A new boss rose: the room shakes and its turns start afresh. */
  bossRose(): void {
    this.setting.events.shake?.(1, BOSS_RISE_MS);
    this.blowDealt = -1;
    this.meteorBeat = -1;
    this.specialSeen = -1;
    this.beamLeg = 0;
    this.pulsesHeard = 0;
    this.huntsCalled = 0;
  }

  /** The turn of the boss up now, if any, and the landing of what it called. */
  update(now: number, boss: Foe | null): void {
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
  bossTurn(boss: Foe, beat: BossBeat, now = this.setting.now()): void {
    if (beat.attacks.length === 0) return;
    if (!beat.blow && (1 - beat.warn) * BLOW_WARN_MS <= 460 && this.meteorBeat !== beat.beat) {
      this.meteorBeat = beat.beat;
      this.callMeteors(boss, beat);
    }
    if (beat.blow && this.blowDealt !== beat.beat) {
      this.blowDealt = beat.beat;
      this.setting.events.boss?.("blow");
      this.setting.events.shake?.(3, 340);
      const self = selfCat(this.setting);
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
    if (marks.length > 0) this.setting.events.boss?.("meteors");
  }

  private *standableTiles(): Generator<Point> {
    const { cols, rows } = cabinLayouts[this.setting.room().layout];
    const width = Math.max(cols, this.setting.room().land);
    const height = Math.max(rows, this.setting.room().land);
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) if (this.setting.room().canStandOn(x, y)) yield { x, y };
    }
  }

  /** The long attacks of the two beats after the blows. */
  specialTurn(boss: Foe, beat: BossBeat, enraged: boolean, now = this.setting.now()): void {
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
      this.setting.events.boss?.(`${special.kind}-warn`);
    }
    const self = selfCat(this.setting);
    let beam: BeamState | null = null;
    let pulse: PulseState | null = null;
    if (special.kind === "beam") {
      beam = beamAt(boss.seed, special.round, special.into, enraged);
      if (beam?.live) {
        if (beam.leg > this.beamLeg) {
          this.beamLeg = beam.leg;
          this.setting.events.boss?.("beam");
          this.setting.events.shake?.(2, 260);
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
          this.setting.events.boss?.("pulse");
          this.setting.events.shake?.(2, 220);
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
  huntTurn(special: BossSpecial, enraged: boolean, now = this.setting.now()): void {
    const due = huntCount(special.into, enraged);
    while (this.huntsCalled < due) {
      this.huntsCalled++;
      for (const cat of this.setting.cats.all()) {
        const tile = rounded(cat);
        if (!insideCabin(this.setting.room().layout, tile.x, tile.y)) continue;
        this.hunts.push({
          x: cat.x,
          y: cat.y,
          born: now,
          landAt: now + HUNT_LAND_MS,
          mine: cat.userId === this.setting.selfId,
          reach: huntReach(enraged),
          done: false,
        });
      }
      this.setting.events.boss?.("hunt");
    }
  }

  private landMarks(now: number): void {
    for (const meteor of this.meteors) {
      if (meteor.landed || now < meteor.landAt) continue;
      meteor.landed = true;
      this.setting.events.effect?.({ type: "meteor", x: meteor.x, y: meteor.y, big: meteor.big });
      this.setting.events.shake?.(meteor.big ? 2 : 1, 160);
    }
    for (const hunt of this.hunts) {
      if (hunt.done || now < hunt.landAt) continue;
      hunt.done = true;
      this.setting.events.effect?.({ type: "meteor", x: hunt.x, y: hunt.y, big: true });
      this.setting.events.shake?.(2, 160);
      const self = selfCat(this.setting);
      if (hunt.mine && self && Math.hypot(self.x - hunt.x, self.y - hunt.y) <= hunt.reach) {
        this.hurtSelf(BOSS_DAMAGE, now);
      }
    }
    this.meteors = this.meteors.filter((meteor) => now - meteor.landAt < EFFECT_LINGER_MS);
    this.hunts = this.hunts.filter((hunt) => now - hunt.landAt < EFFECT_LINGER_MS);
  }
}
