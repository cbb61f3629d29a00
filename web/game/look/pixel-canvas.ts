// The small pixel canvas all of the game's art is drawn on. Every operation writes whole opaque pixels, so they are
// done on a pixel buffer of our own and handed to a real canvas only when something draws the image: the same
// pixels as the canvas's own fillRect, without a call per pixel, and readable in tests without a browser.

import { offPageCanvases } from "./off-page-canvas.ts";

/** Makes a canvas; tests put a stand-in here. */
export type CanvasMaker = (width: number, height: number) => HTMLCanvasElement;

const domCanvas: CanvasMaker = (width, height) => {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
};

const offPage = offPageCanvases();
// an OffscreenCanvas is drawn on and drawn from as a canvas element is
const pageCanvas: CanvasMaker = offPage
  ? (width, height) => offPage(width, height) as unknown as HTMLCanvasElement
  : domCanvas;

let maker: CanvasMaker = pageCanvas;

/** Replaces how canvases are made (tests); none restores the page's own. */
export function setCanvasMaker(next: CanvasMaker | null): void {
  maker = next ?? pageCanvas;
}

const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
const words = new Map<string, number>();

/** The buffer word of a "#rrggbb" colour, fully opaque. */
function wordOf(colour: string): number {
  let word = words.get(colour);
  if (word === undefined) {
    const n = parseInt(colour.slice(1, 7), 16);
    const r = (n >> 16) & 255;
    const g = (n >> 8) & 255;
    const b = n & 255;
    word = littleEndian
      ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
      : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
    // shaded floors make many colours; the table only saves parsing
    if (words.size > 65536) words.clear();
    words.set(colour, word);
  }
  return word;
}

const alphaOf = (word: number) => (littleEndian ? word >>> 24 : word & 255);

function colourOf(word: number): string {
  const [r, g, b] = littleEndian
    ? [word & 255, (word >>> 8) & 255, (word >>> 16) & 255]
    : [word >>> 24, (word >>> 16) & 255, (word >>> 8) & 255];
  return "#" + ((r << 16) | (g << 8) | b).toString(16).padStart(6, "0");
}

export class PixelCanvas {
  /** Canvas elements made by the game's drawing since the page started (the benchmark reads it). */
  static made = 0;

  /** A canvas element of the game, counted. */
  static element(width: number, height: number): HTMLCanvasElement {
    PixelCanvas.made++;
    return maker(width, height);
  }

  readonly width: number;
  readonly height: number;
  private dx = 0;
  private dy = 0;
  private data: Uint32Array | null;
  private element: HTMLCanvasElement | null = null;
  private context: CanvasRenderingContext2D | null = null;
  /** The buffer holds pixels the element does not show yet. */
  private stale = false;

  /**
   * An opaque canvas (every pixel painted, as a backdrop is) is drawn from without blending, which matters for
   * images as large as the frame.
   */
  constructor(
    width: number,
    height: number,
    private readonly opaque = false,
  ) {
    this.width = Math.max(1, Math.floor(width));
    this.height = Math.max(1, Math.floor(height));
    this.data = new Uint32Array(this.width * this.height);
  }

  origin(dx: number, dy: number): this {
    this.dx = dx;
    this.dy = dy;
    return this;
  }

  rect(x: number, y: number, w: number, h: number, colour: string): this {
    return this.fill(x, y, w, h, wordOf(colour));
  }

  px(x: number, y: number, colour: string): this {
    return this.fill(x, y, 1, 1, wordOf(colour));
  }

  erase(x: number, y: number, w: number, h: number): this {
    return this.fill(x, y, w, h, 0);
  }

  ellipse(cx: number, cy: number, rx: number, ry: number, colour: string): this {
    const word = wordOf(colour);
    for (let c = -ry; c <= ry; c++) {
      const d = Math.round(rx * Math.sqrt(Math.max(0, 1 - (c * c) / (ry * ry + 0.5))));
      this.fill(cx - d, cy + c, 2 * d + 1, 1, word);
    }
    return this;
  }

  line(x1: number, y1: number, x2: number, y2: number, colour: string, width = 1): this {
    const word = wordOf(colour);
    const n = Math.max(Math.abs(x2 - x1), Math.abs(y2 - y1), 1);
    for (let f = 0; f <= n; f++)
      this.fill(x1 + ((x2 - x1) * f) / n, y1 + ((y2 - y1) * f) / n, width, width, word);
    return this;
  }

  /** Paints every transparent pixel next to an opaque one (left, right, above, below), from one snapshot. */
  outline(colour: string): this {
    const word = wordOf(colour);
    const data = this.pixels();
    const { width, height } = this;
    const before = data.slice();
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        const i = y * width + x;
        if (alphaOf(before[i]) !== 0) continue;
        if (
          (x > 0 && alphaOf(before[i - 1]) !== 0) ||
          (x < width - 1 && alphaOf(before[i + 1]) !== 0) ||
          (y > 0 && alphaOf(before[i - width]) !== 0) ||
          (y < height - 1 && alphaOf(before[i + width]) !== 0)
        ) {
          data[i] = word;
        }
      }
    }
    this.stale = true;
    return this;
  }

  /** A new canvas with the image flipped left to right. */
  mirrored(): PixelCanvas {
    const out = new PixelCanvas(this.width, this.height);
    const from = this.pixels();
    const to = out.data!;
    const { width, height } = this;
    for (let y = 0; y < height; y++) {
      const row = y * width;
      for (let x = 0; x < width; x++) to[row + x] = from[row + width - 1 - x];
    }
    return out;
  }

  /** A new canvas with the same pixels. */
  copy(): PixelCanvas {
    const out = new PixelCanvas(this.width, this.height);
    out.data!.set(this.pixels());
    return out;
  }

  /** A new canvas holding the given part of this one. */
  crop(x: number, y: number, w: number, h: number): PixelCanvas {
    const out = new PixelCanvas(w, h);
    out.stamp(this, -x, -y);
    return out;
  }

  /** Copies the opaque pixels of another canvas onto this one at (x, y) plus the origin. */
  stamp(image: PixelCanvas, x: number, y: number): this {
    const from = image.pixels();
    const to = this.pixels();
    const left = Math.round(x) + this.dx;
    const top = Math.round(y) + this.dy;
    const x0 = Math.max(0, -left);
    const x1 = Math.min(image.width, this.width - left);
    for (let sy = Math.max(0, -top); sy < image.height && sy + top < this.height; sy++) {
      const src = sy * image.width;
      const dst = (sy + top) * this.width + left;
      for (let sx = x0; sx < x1; sx++) {
        const word = from[src + sx];
        if (alphaOf(word) !== 0) to[dst + sx] = word;
      }
    }
    this.stale = true;
    return this;
  }

  /** The colour at a pixel, "#rrggbb", or null where it is transparent or outside. */
  colourAt(x: number, y: number): string | null {
    if (x < 0 || y < 0 || x >= this.width || y >= this.height) return null;
    const word = this.pixels()[y * this.width + x];
    return alphaOf(word) === 0 ? null : colourOf(word);
  }

  /** The alpha (0..255) at a pixel; 0 outside. */
  alphaAt(x: number, y: number): number {
    if (x < 0 || y < 0 || x >= this.width || y >= this.height) return 0;
    return alphaOf(this.pixels()[y * this.width + x]);
  }

  /** The canvas element showing the image, for drawImage. */
  get canvas(): HTMLCanvasElement {
    if (!this.element) {
      this.element = PixelCanvas.element(this.width, this.height);
      this.context = this.element.getContext("2d", { willReadFrequently: true, alpha: !this.opaque });
      this.stale = this.data !== null;
    }
    if (this.stale && this.data && this.context) {
      const bytes = new Uint8ClampedArray(
        this.data.buffer as ArrayBuffer,
        this.data.byteOffset,
        this.data.byteLength,
      );
      this.context.putImageData(new ImageData(bytes, this.width, this.height), 0, 0);
    }
    this.stale = false;
    return this.element;
  }

  /** Hands the pixels to the canvas element and frees the buffer (large images that are only drawn from now on). */
  seal(): this {
    void this.canvas;
    if (this.context) this.data = null;
    return this;
  }

  private pixels(): Uint32Array {
    if (!this.data) {
      const image = this.context!.getImageData(0, 0, this.width, this.height);
      this.data = new Uint32Array(image.data.buffer);
    }
    return this.data;
  }

  private fill(x: number, y: number, w: number, h: number, word: number): this {
    const data = this.pixels();
    const x0 = Math.max(0, Math.round(x) + this.dx);
    const y0 = Math.max(0, Math.round(y) + this.dy);
    const x1 = Math.min(this.width, Math.round(x) + this.dx + Math.round(w));
    const y1 = Math.min(this.height, Math.round(y) + this.dy + Math.round(h));
    for (let row = y0; row < y1; row++) data.fill(word, row * this.width + x0, row * this.width + x1);
    if (x1 > x0 && y1 > y0) this.stale = true;
    return this;
  }
}

// Colours are "#" and six hex digits.

function channels(colour: string): [number, number, number] {
  const n = parseInt(colour.slice(1, 7), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const hex = (r: number, g: number, b: number) =>
  "#" + ((r << 16) | (g << 8) | b).toString(16).padStart(6, "0");

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function mixColor(a: string, b: string, t: number): string {
  const f = clamp(t, 0, 1);
  const [ar, ag, ab] = channels(a);
  const [br, bg, bb] = channels(b);
  return hex(Math.round(ar + (br - ar) * f), Math.round(ag + (bg - ag) * f), Math.round(ab + (bb - ab) * f));
}

/** Moves each channel toward white (amount > 0) or black (amount < 0) by |amount|. */
export function shadeColor(colour: string, amount: number): string {
  const f = clamp(amount, -1, 1);
  const target = f > 0 ? 255 : 0;
  const k = Math.abs(f);
  const [r, g, b] = channels(colour);
  return hex(
    Math.round(r + (target - r) * k),
    Math.round(g + (target - g) * k),
    Math.round(b + (target - b) * k),
  );
}

export function luminance(colour: string): number {
  const [r, g, b] = channels(colour);
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255;
}
