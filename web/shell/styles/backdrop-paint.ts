/**
 * The aurora's glows drawn into one canvas. Three large translucent layers moved by a transform cost the
 * software compositor most of every frame, snow steps included, as each frame's damage spans the window; one
 * canvas that changes only when the glows move composites for far less. The blobs stay in the page, unpainted,
 * as the geometry and the colours the style sheet gives them: the canvas takes both from there.
 */

/** The glows are soft enough to draw at a quarter of the size and scale up without a visible difference. */
export const GLOW_DOWNSCALE = 4;

export interface GlowStop {
  at: number;
  /** Red, green and blue from 0 to 255, alpha from 0 to 1. */
  rgba: [number, number, number, number];
}

/**
 * The stops of a computed `radial-gradient(circle, …)`, positions as fractions of the radius; a stop without one
 * is the first or the last.
 */
export function glowStops(backgroundImage: string): GlowStop[] {
  const found = [...backgroundImage.matchAll(/rgba?\(([^)]+)\)(?:\s+([\d.]+)%)?/g)];
  return found.map((match, index) => {
    const [r = 0, g = 0, b = 0, a = 1] = match[1]!.split(",").map(Number);
    const at = match[2] !== undefined ? Number(match[2]) / 100 : index === found.length - 1 ? 1 : 0;
    return { at, rgba: [r, g, b, a] };
  });
}

export interface Glow {
  x: number;
  y: number;
  radius: number;
  opacity: number;
  stops: GlowStop[];
}

let premul = new Float32Array(0);

/**
 * Fills `pixels` (straight RGBA, `width` × `height`) with the glows over transparency, each a radial gradient
 * blended in premultiplied colour as the style sheet's gradients are, sampled at pixel centres.
 */
export function drawGlows(
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  glows: readonly Glow[],
): void {
  // kept from one step to the next: a new one every second keeps the collector busy
  if (premul.length !== width * height * 4) premul = new Float32Array(width * height * 4);
  else premul.fill(0);
  for (const { x, y, radius, opacity, stops } of glows) {
    // past its last stop a glow is transparent: only its square is walked
    const reach = radius * stops[stops.length - 1]!.at;
    const [top, bottom] = [Math.max(0, Math.floor(y - reach)), Math.min(height, Math.ceil(y + reach))];
    const [left, right] = [Math.max(0, Math.floor(x - reach)), Math.min(width, Math.ceil(x + reach))];
    for (let row = top; row < bottom; row++) {
      const dy = row + 0.5 - y;
      for (let column = left; column < right; column++) {
        const dx = column + 0.5 - x;
        const distance = Math.sqrt(dx * dx + dy * dy) / radius;
        let next = 0;
        while (next < stops.length && stops[next]!.at < distance) next++;
        if (next === stops.length) continue;
        const to = stops[next]!;
        const from = stops[Math.max(0, next - 1)]!;
        const span = to.at - from.at;
        const t = span > 0 ? (distance - from.at) / span : 0;
        const alpha = (from.rgba[3] + (to.rgba[3] - from.rgba[3]) * t) * opacity;
        if (alpha <= 0) continue;
        const keep = 1 - alpha;
        const at = (row * width + column) * 4;
        for (let c = 0; c < 3; c++) {
          const start = from.rgba[c]! * from.rgba[3];
          premul[at + c] =
            (start + (to.rgba[c]! * to.rgba[3] - start) * t) * opacity + premul[at + c]! * keep;
        }
        premul[at + 3] = alpha + premul[at + 3]! * keep;
      }
    }
  }
  for (let at = 0; at < premul.length; at += 4) {
    const alpha = premul[at + 3]!;
    for (let c = 0; c < 3; c++) pixels[at + c] = alpha > 0 ? premul[at + c]! / alpha : 0;
    pixels[at + 3] = alpha * 255;
  }
}

/** What the glows are shown in: the page's canvas, or the canvas handed to the compositor. */
export type GlowTarget = HTMLCanvasElement | OffscreenCanvas;

const lastDrawn = new WeakMap<GlowTarget, string>();
let image: ImageData | undefined;
let scratch: HTMLCanvasElement | undefined;

/**
 * Draws the blobs of `backdrop` as the style sheet places and colours them into `target`: at a fraction of the
 * window's device pixels, then scaled up once into the target's full size, so that nothing scales it on every
 * frame.
 */
export function paintGlows(target: GlowTarget, backdrop: HTMLElement): void {
  const ratio = window.devicePixelRatio || 1;
  const [fullWidth, fullHeight] = [
    Math.round(window.innerWidth * ratio),
    Math.round(window.innerHeight * ratio),
  ];
  const [width, height] = [Math.ceil(fullWidth / GLOW_DOWNSCALE), Math.ceil(fullHeight / GLOW_DOWNSCALE)];
  const frame = backdrop.getBoundingClientRect();
  if (width === 0 || height === 0 || frame.width === 0 || frame.height === 0) return;
  // the page's own pixels (a zoomed root has other ones) to the small picture's
  const [toX, toY] = [fullWidth / GLOW_DOWNSCALE / frame.width, fullHeight / GLOW_DOWNSCALE / frame.height];
  const glows: Glow[] = [];
  for (const blob of backdrop.querySelectorAll<HTMLElement>(".m2-blob")) {
    const style = getComputedStyle(blob);
    const box = blob.getBoundingClientRect();
    if (box.width === 0 || style.display === "none") continue;
    glows.push({
      x: (box.left - frame.left + box.width / 2) * toX,
      y: (box.top - frame.top + box.height / 2) * toY,
      // a circle's gradient reaches the farthest corner of its square
      radius: (Math.hypot(box.width, box.height) / 2) * toX,
      opacity: Number(style.opacity),
      stops: glowStops(style.backgroundImage),
    });
  }
  // still glows (nevoa, motion off) are not drawn again on every step
  const drawn = JSON.stringify([fullWidth, fullHeight, glows]);
  if (lastDrawn.get(target) === drawn) return;
  lastDrawn.set(target, drawn);
  scratch ??= document.createElement("canvas");
  if (scratch.width !== width || scratch.height !== height) [scratch.width, scratch.height] = [width, height];
  const small = scratch.getContext("2d");
  if (target.width !== fullWidth || target.height !== fullHeight)
    [target.width, target.height] = [fullWidth, fullHeight];
  const context = target.getContext("2d") as
    CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!small || !context) return;
  if (image?.width !== width || image.height !== height) image = small.createImageData(width, height);
  drawGlows(image.data, width, height, glows);
  small.putImageData(image, 0, 0);
  context.clearRect(0, 0, fullWidth, fullHeight);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "low";
  context.drawImage(scratch, 0, 0, width * GLOW_DOWNSCALE, height * GLOW_DOWNSCALE);
}
