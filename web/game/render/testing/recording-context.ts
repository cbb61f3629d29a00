// A 2D context for unit tests that records what is drawn instead of drawing it: each call with the state it was
// made in (fill, alpha, composition, translation).
import { setCanvasMaker } from "../../look/pixel-canvas.ts";

export interface Call {
  op: string;
  args: unknown[];
  fillStyle: unknown;
  strokeStyle: unknown;
  alpha: number;
  composite: string;
  /** The translation in force. */
  dx: number;
  dy: number;
}

export class RecordingGradient {
  readonly stops: [number, string][] = [];
  constructor(
    readonly kind: "linear" | "radial",
    readonly args: number[],
  ) {}
  addColorStop(offset: number, colour: string): void {
    this.stops.push([offset, colour]);
  }
}

interface State {
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  globalAlpha: number;
  globalCompositeOperation: string;
  dx: number;
  dy: number;
}

export class RecordingContext {
  readonly calls: Call[] = [];
  fillStyle: unknown = "#000000";
  strokeStyle: unknown = "#000000";
  lineWidth = 1;
  globalAlpha = 1;
  globalCompositeOperation = "source-over";
  imageSmoothingEnabled = true;
  private dx = 0;
  private dy = 0;
  private stack: State[] = [];

  constructor(readonly canvas: { width: number; height: number } = { width: 300, height: 150 }) {}

  private record(op: string, args: unknown[]): void {
    this.calls.push({
      op,
      args,
      fillStyle: this.fillStyle,
      strokeStyle: this.strokeStyle,
      alpha: this.globalAlpha,
      composite: this.globalCompositeOperation,
      dx: this.dx,
      dy: this.dy,
    });
  }

  /** The recorded calls of one operation. */
  of(op: string): Call[] {
    return this.calls.filter((call) => call.op === op);
  }

  save(): void {
    this.stack.push({
      fillStyle: this.fillStyle,
      strokeStyle: this.strokeStyle,
      lineWidth: this.lineWidth,
      globalAlpha: this.globalAlpha,
      globalCompositeOperation: this.globalCompositeOperation,
      dx: this.dx,
      dy: this.dy,
    });
    this.record("save", []);
  }

  restore(): void {
    const state = this.stack.pop();
    if (state) {
      ({
        fillStyle: this.fillStyle,
        strokeStyle: this.strokeStyle,
        lineWidth: this.lineWidth,
        globalAlpha: this.globalAlpha,
        globalCompositeOperation: this.globalCompositeOperation,
        dx: this.dx,
        dy: this.dy,
      } = state);
    }
    this.record("restore", []);
  }

  translate(x: number, y: number): void {
    this.dx += x;
    this.dy += y;
    this.record("translate", [x, y]);
  }

  setTransform(...args: number[]): void {
    this.dx = args[4] ?? 0;
    this.dy = args[5] ?? 0;
    this.record("setTransform", args);
  }

  fillRect(...args: number[]): void {
    this.record("fillRect", args);
  }

  clearRect(...args: number[]): void {
    this.record("clearRect", args);
  }

  drawImage(...args: unknown[]): void {
    this.record("drawImage", args);
  }

  putImageData(...args: unknown[]): void {
    this.record("putImageData", args);
  }

  rect(...args: number[]): void {
    this.record("rect", args);
  }

  clip(...args: unknown[]): void {
    this.record("clip", args);
  }

  beginPath(): void {
    this.record("beginPath", []);
  }

  moveTo(...args: number[]): void {
    this.record("moveTo", args);
  }

  lineTo(...args: number[]): void {
    this.record("lineTo", args);
  }

  stroke(): void {
    this.record("stroke", []);
  }

  fill(): void {
    this.record("fill", []);
  }

  createLinearGradient(...args: number[]): RecordingGradient {
    return new RecordingGradient("linear", args);
  }

  createRadialGradient(...args: number[]): RecordingGradient {
    return new RecordingGradient("radial", args);
  }
}

/** A stand-in canvas whose context records. */
export function recordingCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = { width, height } as { width: number; height: number; getContext?: () => RecordingContext };
  const context = new RecordingContext(canvas);
  canvas.getContext = () => context;
  return canvas as unknown as HTMLCanvasElement;
}

/** Makes every canvas of the game's drawing a recording one (call in beforeAll; null in afterAll). */
export const recordCanvases = () => setCanvasMaker(recordingCanvas);

export const asContext = (context: RecordingContext) => context as unknown as CanvasRenderingContext2D;
