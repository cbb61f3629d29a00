// The cat sprites and portraits every view draws from. Each distinct sprite is drawn once; mirror images are
// copies of drawn ones. Looks made of named colours have finitely many keys and stay for the page's life; a look
// with a free fur or eye colour can take any of 16 million values (dragging the colour picker makes a new one on
// every move), so those live in a bounded least-recently-used cache instead.
import type { CatLook } from "../core/records.ts";
import { ANIMATED_OUTFITS, CAT_HEIGHT, CAT_WIDTH, drawCat, type CatPose } from "./cat-sprite.ts";
import { PixelCanvas } from "./pixel-canvas.ts";

/** How many looks with a free colour keep their sprites. */
export const FREE_COLOUR_LOOKS = 64;

interface LookImages {
  sprites: Map<string, PixelCanvas>;
  portrait?: PixelCanvas;
  sheet?: Sheet;
}

/** Every sprite the world shows of a look, side by side on one canvas: one element instead of hundreds. */
interface Sheet {
  image: PixelCanvas;
  filled: Uint8Array;
}

const named = new Map<string, LookImages>();
const freeColour = new Map<string, LookImages>();

export function lookKey(look: CatLook): string {
  return [
    look.fur,
    look.furColor,
    look.pattern,
    look.eyes,
    look.eyeColor,
    look.eyeShape,
    look.ears,
    look.tail,
    look.collar,
    look.hat,
    look.outfit,
    look.style,
  ]
    .map((value) => value ?? "")
    .join("|");
}

function imagesOf(look: CatLook): LookImages {
  const key = lookKey(look);
  if (look.furColor === undefined && look.eyeColor === undefined) {
    let images = named.get(key);
    if (!images) named.set(key, (images = { sprites: new Map() }));
    return images;
  }
  let images = freeColour.get(key);
  if (images) {
    // most recently used goes last
    freeColour.delete(key);
  } else {
    images = { sprites: new Map() };
    if (freeColour.size >= FREE_COLOUR_LOOKS) freeColour.delete(freeColour.keys().next().value!);
  }
  freeColour.set(key, images);
  return images;
}

/** The frame a cat's animation shows: a still cat steps every 260 ms, a moving one every 110 ms. */
export const catFrame = (time: number, moving: boolean): number =>
  Math.floor(time / (moving ? 110 : 260)) % 4;

export function catSprite(
  look: CatLook,
  pose: CatPose,
  back = false,
  flip = false,
  blink = false,
  frame = 0,
  weaponDrawn = false,
): PixelCanvas {
  const outfit = look.outfit ?? "none";
  const used = ANIMATED_OUTFITS.has(outfit) ? ((frame % 4) + 4) % 4 : 0;
  // only the two sword bearers look different with the weapon drawn
  const drawn = weaponDrawn && (outfit === "shadow" || outfit === "gerald");
  const images = imagesOf(look);
  const key = `${pose}|${back ? 1 : 0}|${flip ? 1 : 0}|${blink ? 1 : 0}|${used}|${drawn ? 1 : 0}`;
  let sprite = images.sprites.get(key);
  if (!sprite) {
    sprite = flip
      ? catSprite(look, pose, back, false, blink, used, drawn).mirrored()
      : drawCat(look, { pose, back, blink, frame: used, weaponDrawn: drawn });
    images.sprites.set(key, sprite);
  }
  return sprite;
}

/** The head of the standing front sprite: its pixels (2, 0) to (21, 20). */
export function catPortrait(look: CatLook): PixelCanvas {
  const images = imagesOf(look);
  images.portrait ??= catSprite(look, "stand").crop(2, 0, 20, 21);
  return images.portrait;
}

/** How many looks hold images, by kind of cache (tests and the benchmark). */
export const cachedLooks = () => ({ named: named.size, freeColour: freeColour.size });

// a sheet's cells: the still poses open-eyed and blinking, then the walking ones (never blinking), from four sides,
// for every frame of an animated outfit and with and without the drawn sword of the two bearers
const SHEET_POSES: readonly (readonly [CatPose, boolean])[] = [
  ["stand", false],
  ["stand", true],
  ["sit", false],
  ["sit", true],
  ["walk-a", false],
  ["walk-b", false],
];
const SHEET_COLUMNS = 12;

const framesOf = (look: CatLook) => (ANIMATED_OUTFITS.has(look.outfit ?? "none") ? 4 : 1);
const bearsSword = (look: CatLook) => look.outfit === "shadow" || look.outfit === "gerald";

function sheetOf(images: LookImages, look: CatLook): Sheet {
  if (!images.sheet) {
    const cells = SHEET_POSES.length * 4 * framesOf(look) * (bearsSword(look) ? 2 : 1);
    const rows = Math.ceil(cells / SHEET_COLUMNS);
    images.sheet = {
      image: new PixelCanvas(SHEET_COLUMNS * CAT_WIDTH, rows * CAT_HEIGHT),
      filled: new Uint8Array(cells),
    };
  }
  return images.sheet;
}

/** Where a sprite lies on its look's sheet. */
export interface SheetCell {
  image: PixelCanvas;
  x: number;
  y: number;
}

/**
 * The sprite `catSprite` gives, as a cell of the look's sheet; null for a view the world never shows (a blinking
 * walk), which `catSprite` still draws.
 */
export function catSheetCell(
  look: CatLook,
  pose: CatPose,
  back = false,
  flip = false,
  blink = false,
  frame = 0,
  weaponDrawn = false,
): SheetCell | null {
  const pick = SHEET_POSES.findIndex(([p, b]) => p === pose && b === blink);
  if (pick < 0) return null;
  const frames = framesOf(look);
  const used = frames > 1 ? ((frame % 4) + 4) % 4 : 0;
  const drawn = weaponDrawn && bearsSword(look) ? 1 : 0;
  const images = imagesOf(look);
  const sheet = sheetOf(images, look);
  const index =
    (((drawn * frames + used) * 2 + (back ? 1 : 0)) * 2 + (flip ? 1 : 0)) * SHEET_POSES.length + pick;
  const x = (index % SHEET_COLUMNS) * CAT_WIDTH;
  const y = Math.floor(index / SHEET_COLUMNS) * CAT_HEIGHT;
  if (!sheet.filled[index]) {
    sheet.image.stamp(catSprite(look, pose, back, flip, blink, used, drawn === 1), x, y);
    sheet.filled[index] = 1;
  }
  return { image: sheet.image, x, y };
}

/**
 * Steps that fill a look's whole sheet and hand it to its canvas element, and make the portrait, so that no frame
 * has to draw a sprite of the look.
 */
export function catSpriteSteps(look: CatLook): (() => void)[] {
  const steps: (() => void)[] = [];
  for (const drawn of bearsSword(look) ? [false, true] : [false])
    for (let frame = 0; frame < framesOf(look); frame++)
      for (const back of [false, true])
        for (const flip of [false, true])
          for (const [pose, blink] of SHEET_POSES)
            steps.push(() => void catSheetCell(look, pose, back, flip, blink, frame, drawn));
  steps.push(() => void sheetOf(imagesOf(look), look).image.canvas);
  steps.push(() => void catPortrait(look).canvas);
  return steps;
}
