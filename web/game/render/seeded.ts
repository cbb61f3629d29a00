// Seeded values every client derives alike: the texture hash of floors and walls, and the generator of
// backdrops and the daily weather.
import { mulberry32 } from "../../shell/styles/snow.ts";

/** A fixed value in [0, 1) per pair of integers. */
export function textureHash(a: number, b: number): number {
  const u = Math.imul(a + 374761393, 668265263) ^ Math.imul(b + 1274126177, 461845907);
  const t = Math.imul(u ^ (u >>> 13), 1274126177);
  return ((t ^ (t >>> 16)) >>> 0) / 4294967296;
}

/** 32-bit FNV-1a over the text's UTF-16 code units. */
export function fnv1a(text: string): number {
  let hash = 2166136261;
  for (let i = 0; i < text.length; i++) hash = Math.imul(hash ^ text.charCodeAt(i), 16777619);
  return hash >>> 0;
}

/** The generator seeded by a text: each call is the next value in [0, 1). */
export const seededGenerator = (seed: string): (() => number) => mulberry32(fnv1a(seed));
