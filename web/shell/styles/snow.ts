/** A small seeded generator: every window and every start gets the same snow. */
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export interface Flake {
  x: string;
  s: string;
  fall: string;
  sway: string;
  drift: string;
  delay: string;
  o: string;
}

export const FLAKE_COUNT = 30;

export function snowFlakes(seed = 1225): Flake[] {
  const random = mulberry32(seed);
  const flakes: Flake[] = [];
  for (let n = 0; n < FLAKE_COUNT; n++) {
    const [r1, r2, r3, r4, r5, r6] = [random(), random(), random(), random(), random(), random()];
    const size = 2 + r1 * 3.5;
    const fall = 22 - size * 2 + r2 * 8;
    const x = ((n + r3 * 0.8) / FLAKE_COUNT) * 100;
    const sway = 3 + r4 * 4;
    const drift = 6 + r5 * 14;
    const delay = -r6 * fall;
    const opacity = 0.35 + (size / 5.5) * 0.45;
    flakes.push({
      x: `${x.toFixed(2)}%`,
      s: `${size.toFixed(1)}px`,
      fall: `${fall.toFixed(1)}s`,
      sway: `${sway.toFixed(1)}s`,
      drift: `${drift.toFixed(0)}px`,
      delay: `${delay.toFixed(1)}s`,
      o: opacity.toFixed(2),
    });
  }
  return flakes;
}

export const SNOW_FLAKES: readonly Flake[] = snowFlakes();
