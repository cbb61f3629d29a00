// The cat sprites and portraits every view draws from. Each distinct sprite is drawn once; mirror images are
// copies of drawn ones. Looks made of named colours have finitely many keys and stay for the page's life; a look
// with a free fur or eye colour can take any of 16 million values (dragging the colour picker makes a new one on
// every move), so those live in a bounded least-recently-used cache instead.
import type { CatLook } from "../core/records.ts";
import { ANIMATED_OUTFITS, drawCat, type CatPose } from "./cat-sprite.ts";
import type { PixelCanvas } from "./pixel-canvas.ts";

/** How many looks with a free colour keep their sprites. */
export const FREE_COLOUR_LOOKS = 64;

interface LookImages {
  sprites: Map<string, PixelCanvas>;
  portrait?: PixelCanvas;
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
