// What a furniture kind's drawing calls, in the tile's (u, v, z), and how the boxes it keeps are painted.
import { shadeColor, type PixelCanvas } from "../look/pixel-canvas.ts";

export interface Box {
  uA: number;
  vA: number;
  zA: number;
  uB: number;
  vB: number;
  zB: number;
  colour: string;
}

type Op = { box: Box } | { draw: (p: PixelCanvas) => void };

/** The image point of (u, v, z) relative to the anchor. */
const at = (u: number, v: number, z: number) => ({ x: (u - v) * 16, y: (u + v) * 8 - z });

/** Steps of 1/40 from a to b, counted as integers so that no sum drifts. */
function steps(a: number, b: number): number[] {
  const n = Math.floor((b - a) * 40 + 1e-9);
  const out: number[] = [];
  for (let i = 0; i <= n; i++) out.push(a + i / 40);
  return out;
}

export function drawBox(p: PixelCanvas, { uA, vA, zA, uB, vB, zB, colour }: Box): void {
  const top = shadeColor(colour, 0.14);
  const left = shadeColor(colour, -0.2);
  const us = steps(uA, uB);
  const vs = steps(vA, vB);
  for (const u of us) {
    for (const v of vs) {
      const q = at(u, v, zB);
      p.px(q.x, q.y, top);
    }
    for (let z = zA; z < zB; z++) {
      const q = at(u, vB, z);
      p.px(q.x, q.y, left);
    }
  }
  for (const v of vs) {
    for (let z = zA; z < zB; z++) {
      const q = at(uB, v, z);
      p.px(q.x, q.y, colour);
    }
  }
}

/**
 * What a kind's drawing calls. Coordinates are those of the piece seen from the front; seen from behind
 * (rotations 2 and 3) every box and detail is turned half round the tile, and pixel offsets change sides.
 */
export class Drawer {
  readonly ops: Op[] = [];
  readonly front: boolean;

  constructor(
    readonly frame: number,
    back: boolean,
  ) {
    this.front = !back;
  }

  private u(u: number) {
    return this.front ? u : 1 - u;
  }

  private v(v: number) {
    return this.front ? v : 1 - v;
  }

  private point(u: number, v: number, z: number, dx: number, dy: number, w = 1) {
    const q = at(this.u(u), this.v(v), z);
    return { x: q.x + (this.front ? dx : -dx - w + 1), y: q.y + dy };
  }

  box(uA: number, vA: number, zA: number, uB: number, vB: number, zB: number, colour: string): this {
    const box = this.front
      ? { uA, vA, zA, uB, vB, zB, colour }
      : { uA: 1 - uB, vA: 1 - vB, zA, uB: 1 - uA, vB: 1 - vA, zB, colour };
    this.ops.push({ box });
    return this;
  }

  /** Anything drawn straight on the image (the joined floor pieces). */
  raw(draw: (p: PixelCanvas) => void): this {
    this.ops.push({ draw });
    return this;
  }

  rect(u: number, v: number, z: number, dx: number, dy: number, w: number, h: number, colour: string): this {
    const q = this.point(u, v, z, dx, dy, w);
    return this.raw((p) => p.rect(q.x, q.y, w, h, colour));
  }

  px(u: number, v: number, z: number, dx: number, dy: number, colour: string): this {
    return this.rect(u, v, z, dx, dy, 1, 1, colour);
  }

  ell(u: number, v: number, z: number, rx: number, ry: number, colour: string, dx = 0, dy = 0): this {
    const q = this.point(u, v, z, dx, dy);
    return this.raw((p) => p.ellipse(Math.round(q.x), Math.round(q.y), rx, ry, colour));
  }

  /** A line between two offsets from one point. */
  line(
    u: number,
    v: number,
    z: number,
    x1: number,
    y1: number,
    x2: number,
    y2: number,
    colour: string,
    w = 1,
  ): this {
    const a = this.point(u, v, z, x1, y1, w);
    const b = this.point(u, v, z, x2, y2, w);
    return this.raw((p) =>
      p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), colour, w),
    );
  }

  /** A line between two points of the tile. */
  line3(u1: number, v1: number, z1: number, u2: number, v2: number, z2: number, colour: string, w = 1): this {
    const a = this.point(u1, v1, z1, 0, 0, w);
    const b = this.point(u2, v2, z2, 0, 0, w);
    return this.raw((p) =>
      p.line(Math.round(a.x), Math.round(a.y), Math.round(b.x), Math.round(b.y), colour, w),
    );
  }

  /** A pointed tier (trees): rows narrowing from a half width at z up to an apex `height` rows higher. */
  tier(u: number, v: number, z: number, dx: number, half: number, height: number, colour: string): this {
    const q = this.point(u, v, z, dx, 0);
    return this.raw((p) => {
      for (let k = 0; k < height; k++) {
        const h = Math.round((half * (height - k)) / height);
        p.rect(Math.round(q.x) - h, Math.round(q.y) - k, 2 * h + 1, 1, colour);
      }
    });
  }

  /** An upright round body: ellipses stacked from z0 to z1, the top one in its own colour. */
  cyl(u: number, v: number, z0: number, z1: number, rx: number, ry: number, side: string, top: string): this {
    for (let z = z0; z < z1; z++) this.ell(u, v, z, rx, ry, side);
    return this.ell(u, v, z1, rx, ry, top);
  }
}
