// The pixel shapes the fight's drawings share: tile stamps, discs, summoning circles and flying crescents.
import type { Point } from "../../core/arena.ts";
import { PixelCanvas } from "../../look/pixel-canvas.ts";
import { fillTile } from "../../render/iso.ts";
import type { BladeStyle } from "./palette.ts";
import { DEG, TAU } from "./scene.ts";

const stamps = new Map<string, PixelCanvas>();

/** A tile's diamond in one colour, drawn once: marks and tints copy it instead of filling 16 rows each time. */
export function tileStamp(colour: string): PixelCanvas {
  let stamp = stamps.get(colour);
  if (!stamp) {
    stamp = new PixelCanvas(32, 16);
    fillTile(stamp, 16, 0, colour);
    stamps.set(colour, stamp);
  }
  return stamp;
}

export function stampTile(
  ctx: CanvasRenderingContext2D,
  g: { project(x: number, y: number): Point },
  tile: Point,
  stamp: HTMLCanvasElement,
) {
  const top = g.project(tile.x, tile.y);
  ctx.drawImage(stamp, Math.round(top.x) - 16, Math.round(top.y));
}

export function fillDisc(
  ctx: CanvasRenderingContext2D,
  cx: number,
  cy: number,
  r: number,
  colour: string,
): void {
  if (r <= 0) return;
  ctx.fillStyle = colour;
  for (let row = -r; row <= r; row++) {
    const half = Math.round(Math.sqrt(r * r - row * row));
    ctx.fillRect(cx - half, cy + row, 2 * half + 1, 1);
  }
}

/** A summoning circle: dots on an ellipse half as tall as wide, turning, with bright spokes. */
export function drawCircle(
  ctx: CanvasRenderingContext2D,
  cx: number,
  cy: number,
  radius: number,
  alpha: number,
  colours: readonly string[],
  now: number,
): void {
  if (alpha <= 0) return;
  const count = Math.max(16, Math.round(5 * radius));
  const spoke = Math.max(2, Math.round(count / 6));
  const turn = now / 900;
  for (let i = 0; i < count; i++) {
    const a = turn + (i / count) * TAU;
    const x = Math.round(cx + Math.cos(a) * radius);
    const y = Math.round(cy + Math.sin(a) * radius * 0.5);
    if (i % spoke === 0) {
      ctx.globalAlpha = alpha;
      ctx.fillStyle = colours[0]!;
      ctx.fillRect(x, y, 1, 1);
      if (radius > 5) {
        ctx.fillStyle = colours[2]!;
        ctx.fillRect(
          Math.round(cx + Math.cos(a) * (radius - 2)),
          Math.round(cy + Math.sin(a) * (radius - 2) * 0.5),
          1,
          1,
        );
      }
    } else {
      ctx.globalAlpha = alpha * 0.6;
      ctx.fillStyle = colours[1]!;
      ctx.fillRect(x, y, 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}

/** A flying crescent: rays of ±66° around a centre u behind the point, thickest in the middle. */
export function drawCrescent(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  dx: number,
  dy: number,
  u: number,
  style: BladeStyle,
  alpha: number,
  scale: number,
): void {
  if (alpha <= 0) return;
  const size = u * scale;
  const cx = x - dx * size;
  const cy = y - dy * size;
  const base = Math.atan2(dy, dx);
  for (let deg = -66; deg <= 66; deg += 3) {
    const a = base + deg * DEG;
    const thick = Math.max(1, Math.round(4 * scale * (1 - Math.abs(deg) / 70)));
    for (let j = 0; j < thick + 2; j++) {
      const d = size - 1 + j;
      const edge = j === 0 || j === thick + 1;
      ctx.fillStyle = edge ? style.under : style.trail[Math.min(2, j - 1)]!;
      ctx.globalAlpha = alpha * (edge ? 0.7 : 1);
      ctx.fillRect(Math.round(cx + Math.cos(a) * d), Math.round(cy + Math.sin(a) * d * 0.5), 1, 1);
    }
  }
  ctx.globalAlpha = 1;
}
