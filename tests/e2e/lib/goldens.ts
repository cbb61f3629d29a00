// Golden images: a picture a test makes is held against the one kept in tests/e2e/goldens/. With UPDATE_GOLDENS=1
// the new picture replaces the kept one (or becomes the first), and what changed is written beside the test's
// artifacts to be looked at.
import { existsSync } from "node:fs";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";
import { artifactsDir, repoRoot } from "./paths.ts";

export const goldensDir = join(repoRoot, "tests", "e2e", "goldens");
const updating = process.env.UPDATE_GOLDENS === "1";

export interface GoldenResult {
  /** Pixels that differ from the kept picture (every pixel when the sizes differ). */
  differing: number;
  total: number;
  /** Where the new picture and the picture of the differences were written, when they were. */
  written: string[];
}

export interface GoldenOptions {
  /** Colour distance pixelmatch lets pass (0: any difference counts). */
  threshold?: number;
  /** The picture is held against goldens that another browser makes: never write them from it. */
  compareOnly?: boolean;
}

async function write(path: string, data: Buffer): Promise<string> {
  await mkdir(dirname(path), { recursive: true });
  await writeFile(path, data);
  return path;
}

/** FNV-1a over RGBA bytes: the same function runs in pages, to hold a canvas against a golden without moving it. */
export function rgbaHash(data: Uint8Array): number {
  let hash = 2166136261;
  for (let i = 0; i < data.length; i++)
    hash = Math.imul(hash ^ data[i], 16777619);
  return hash >>> 0;
}

/** The size and the hash of a golden's pixels, or null when there is none. */
export async function goldenHash(
  name: string,
): Promise<{ width: number; height: number; hash: number } | null> {
  const path = join(goldensDir, `${name}.png`);
  if (!existsSync(path)) return null;
  const png = PNG.sync.read(await readFile(path));
  return { width: png.width, height: png.height, hash: rgbaHash(png.data) };
}

/** A PNG from a page's `canvas.toDataURL()`. */
export const pngOfDataUrl = (url: string): Buffer =>
  Buffer.from(url.slice(url.indexOf(",") + 1), "base64");

/**
 * Compares a PNG with the golden of that name (a path below goldens/, without ".png"). While updating, the golden
 * is written from the picture; otherwise a missing golden counts every pixel as differing, and any difference
 * writes the picture and its diff to the artifacts.
 */
export async function matchGolden(
  name: string,
  png: Buffer,
  options: GoldenOptions = {},
): Promise<GoldenResult> {
  const goldenPath = join(goldensDir, `${name}.png`);
  const actual = PNG.sync.read(png);
  const total = actual.width * actual.height;
  const written: string[] = [];
  const old = existsSync(goldenPath)
    ? PNG.sync.read(await readFile(goldenPath))
    : null;
  let differing = old ? total : 0;
  let diff: PNG | null = null;
  if (old && old.width === actual.width && old.height === actual.height) {
    diff = new PNG({ width: actual.width, height: actual.height });
    differing = pixelmatch(
      old.data,
      actual.data,
      diff.data,
      actual.width,
      actual.height,
      {
        threshold: options.threshold ?? 0,
        includeAA: true,
      },
    );
  }
  const artifact = (suffix: string) =>
    join(artifactsDir, "goldens", `${name}${suffix}.png`);
  if (updating && !options.compareOnly) {
    written.push(await write(goldenPath, png));
    if (diff && differing > 0)
      written.push(await write(artifact(".diff"), PNG.sync.write(diff)));
    return { differing: 0, total, written };
  }
  if (differing > 0) {
    written.push(await write(artifact(".actual"), png));
    if (diff)
      written.push(await write(artifact(".diff"), PNG.sync.write(diff)));
  }
  return { differing, total, written };
}
