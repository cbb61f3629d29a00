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
  const premul = new Float32Array(4);
  for (let row = 0; row < height; row++) {
    for (let column = 0; column < width; column++) {
      premul.fill(0);
      for (const glow of glows) {
        const distance = Math.hypot(column + 0.5 - glow.x, row + 0.5 - glow.y) / glow.radius;
        const stops = glow.stops;
        let next = 0;
        while (next < stops.length && stops[next]!.at < distance) next++;
        const from = stops[Math.max(0, next - 1)]!.rgba;
        const to = stops[Math.min(stops.length - 1, next)]!.rgba;
        const span = next === 0 || next === stops.length ? 0 : stops[next]!.at - stops[next - 1]!.at;
        const t = span > 0 ? (distance - stops[next - 1]!.at) / span : 0;
        const alpha = (from[3] + (to[3] - from[3]) * t) * glow.opacity;
        if (alpha <= 0) continue;
        const keep = 1 - alpha;
        for (let c = 0; c < 3; c++) {
          const premulFrom = from[c]! * from[3];
          const premulTo = to[c]! * to[3];
          premul[c] = (premulFrom + (premulTo - premulFrom) * t) * glow.opacity + premul[c]! * keep;
        }
        premul[3] = alpha + premul[3]! * keep;
      }
      const at = (row * width + column) * 4;
      const alpha = premul[3]!;
      for (let c = 0; c < 3; c++) pixels[at + c] = alpha > 0 ? premul[c]! / alpha : 0;
      pixels[at + 3] = alpha * 255;
    }
  }
}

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
  const image = context.createImageData(width, height);
  drawGlows(image.data, width, height, glows);
  context.putImageData(image, 0, 0);
}
