// The noise gate on the audio thread: one gain per render block, opened by the block's level against a threshold
// that the user sets or that follows the background noise, held 350 ms after the voice stops, then faded out.
import { scope } from "./worklet-scope.ts";

type GateMode = "off" | "auto" | "manual";

const HOLD_S = 0.35;
const ATTACK = 0.5;
const RELEASE = 0.02;
const FLOOR_RISE = 0.0015;
const POST_EVERY_S = 0.05;

export class DravoGateProcessor extends scope.AudioWorkletProcessor {
  mode: GateMode = "off";
  thresholdDb = -50;
  gain = 1;
  holdUntil = 0;
  floor = -70;
  lastPost = 0;

  constructor() {
    super();
    this.port.onmessage = (event: MessageEvent) => {
      const { mode, thresholdDb } = (event.data ?? {}) as { mode?: unknown; thresholdDb?: unknown };
      if (mode === "off" || mode === "auto" || mode === "manual") this.mode = mode;
      if (typeof thresholdDb === "number" && Number.isFinite(thresholdDb)) this.thresholdDb = thresholdDb;
    };
  }

  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean {
    const input = inputs[0];
    const output = outputs[0];
    if (!input?.length || !output?.length) return true;
    const mono = input[0];
    let sum = 0;
    for (let i = 0; i < mono.length; i++) sum += mono[i] * mono[i];
    const rms = Math.sqrt(sum / mono.length);
    const db = rms > 0.000001 ? 20 * Math.log10(rms) : -100;
    const now = scope.currentTime;

    let threshold = this.thresholdDb;
    if (this.mode === "auto") {
      // The floor drops at once and climbs slowly, so speech now and then hardly lifts it.
      if (db < this.floor) this.floor = Math.max(-90, db);
      else this.floor += (db - this.floor) * FLOOR_RISE;
      threshold = Math.min(-25, Math.max(-70, this.floor + 12));
    }

    let target: number;
    if (this.mode === "off") target = 1;
    else if (db > threshold) {
      target = 1;
      this.holdUntil = now + HOLD_S;
    } else target = now < this.holdUntil ? 1 : 0;

    this.gain += (target - this.gain) * (target > this.gain ? ATTACK : RELEASE);
    if (Math.abs(target - this.gain) < 0.001) this.gain = target;

    for (let c = 0; c < output.length; c++) {
      const from = input[c] ?? mono;
      const to = output[c];
      for (let i = 0; i < to.length; i++) to[i] = from[i] * this.gain;
    }

    if (now - this.lastPost > POST_EVERY_S) {
      this.lastPost = now;
      this.port.postMessage({ db, threshold, open: this.gain > 0.5 });
    }
    return true;
  }
}

scope.registerProcessor("dravo-gate", DravoGateProcessor);
