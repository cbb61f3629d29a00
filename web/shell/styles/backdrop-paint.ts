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

const lastDrawn = new WeakMap<HTMLCanvasElement, string>();
let image: ImageData | undefined;

/**
 * Draws the blobs of `backdrop` as the style sheet places and colours them into `canvas`, at a fraction of the
 * window's device pixels; the canvas is stretched over the window.
 */
export function paintGlows(canvas: HTMLCanvasElement, backdrop: HTMLElement): void {
  const ratio = window.devicePixelRatio || 1;
  const width = Math.ceil((window.innerWidth * ratio) / GLOW_DOWNSCALE);
  const height = Math.ceil((window.innerHeight * ratio) / GLOW_DOWNSCALE);
  const frame = backdrop.getBoundingClientRect();
  if (width === 0 || height === 0 || frame.width === 0 || frame.height === 0) return;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const context = canvas.getContext("2d");
  if (!context) return;
  // the page's own pixels (a zoomed root has other ones) to the canvas's
  const [toX, toY] = [width / frame.width, height / frame.height];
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
  const drawn = JSON.stringify([width, height, glows]);
  if (lastDrawn.get(canvas) === drawn) return;
  lastDrawn.set(canvas, drawn);
  if (image?.width !== width || image.height !== height) image = context.createImageData(width, height);
  drawGlows(image.data, width, height, glows);
  context.putImageData(image, 0, 0);
}
