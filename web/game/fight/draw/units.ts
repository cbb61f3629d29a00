// The fight's units: foes and the boss rising, standing, hurt and dying, with their health bars, and the minions
// that cats summon.
import type { BossBeat, MinionUnit } from "../../core/arena.ts";
import type { MonsterKind } from "../../core/enums.ts";
import type { FightCat, Foe } from "../../core/fight.ts";
import {
  BOSS_RISE_MS,
  bossFrame,
  clamp01,
  easeOutCubic,
  FOE_DEATH_MS,
  FOE_HURT_MS,
  FOE_RISE_MS,
  healthFill,
  monsterFrame,
} from "../fight-rules.ts";
import { foeSprite, sizeOfFoe, sizeOfUnit, unitSprite } from "../foe-sprites.ts";
import { NECRO, SOLDIERS } from "./palette.ts";
import { drawCircle } from "./shapes.ts";
import { centre, type FightScene } from "./scene.ts";

const RISE_MS = 520;
const RISE_STAGGER_MS = 90;
const FADE_MS = 420;

/** What the boss is up to, which its pose shows: the beat it is in, a special running, its last blow's drop. */
export interface BossMood {
  beat: BossBeat | null;
  special: boolean;
  droppedAt: number;
}

const CALM: BossMood = { beat: null, special: false, droppedAt: -Infinity };

/** A foe where it stands; the boss takes its pose from its mood. */
export function drawFoe(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  foe: Foe,
  mood: BossMood = CALM,
): void {
  const now = scene.now;
  const c = centre(scene, foe.at);
  const size = sizeOfFoe(foe.kind);
  const age = now - foe.born;
  const isBoss = foe.kind === "boss";
  let lift = 0;
  let frame: number;
  if (isBoss) {
    const { beat, special } = mood;
    const late = !!beat && beat.attacks.length > 0 && !beat.blow && beat.warn > 0.5;
    frame = bossFrame(age, special || late);
    if (special) lift = 3;
    else if (late) lift = Math.round((beat!.warn - 0.5) * 10) + (Math.floor(now / 40) % 2);
    if (now - mood.droppedAt < 200) lift -= 2;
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
  if (!isBoss) drawHealthBar(ctx, Math.round(c.x), Math.round(c.y) + 3, foe.life, foe.max);
}

function drawHealthBar(ctx: CanvasRenderingContext2D, x: number, y: number, life: number, max: number): void {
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

/** A summoned minion rising from its circle, standing by or fighting, and fading when the summon ends. */
export function drawMinion(
  ctx: CanvasRenderingContext2D,
  scene: FightScene,
  summon: { kind: string; born: number; until: number },
  minion: { index: number; unit: MinionUnit; x: number; y: number; phase: number },
  owner: FightCat | null,
): void {
  const now = scene.now;
  const p = clamp01(
    Math.min((now - summon.born - RISE_STAGGER_MS * minion.index) / RISE_MS, (summon.until - now) / FADE_MS),
  );
  if (p <= 0) return;
  const c = centre(scene, minion);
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
  const ownerX = owner ? centre(scene, owner).x : c.x;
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
