// What a screen track's WebRTC statistics say of it: the largest layer's size and frame rate, and why the
// encoder holds back, if it does.

export interface ScreenStats {
  width: number;
  height: number;
  fps: number;
  kbps: number;
  limited: string | null;
}

/** The bits of an RTCStatsReport read here; a report or a recorded list of its entries. */
export type StatsEntries = { values(): Iterable<unknown> };

const isNum = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const num = (value: unknown): number => (isNum(value) ? value : 0);

// Shorter gaps (the tile and the viewer asking at once) keep the rate last measured.
const MIN_RATE_GAP_MS = 500;
// Counters not seen for this long belong to a layer or track that is gone.
const FORGET_AFTER_MS = 30_000;

/**
 * Frame rates measured from the frame counters of consecutive reports. Chromium leaves framesPerSecond out of a
 * receiver's report whenever fewer than two frames were decoded within its last second, which is most of the time
 * for a stream arriving slowly, so the line would read 0 FPS while the picture still moves.
 */
export class FrameRates {
  private readonly seen = new Map<string, { frames: number; at: number; fps: number }>();

  /** Frames per second of the entry `id` since its last counter; 0 for a first or reset counter. */
  rate(id: string, frames: number, at: number): number {
    for (const [key, last] of this.seen) if (at - last.at > FORGET_AFTER_MS) this.seen.delete(key);
    const last = this.seen.get(id);
    if (last && frames >= last.frames && at - last.at < MIN_RATE_GAP_MS) return last.fps;
    const fps =
      last && frames >= last.frames && at > last.at ? ((frames - last.frames) * 1000) / (at - last.at) : 0;
    this.seen.set(id, { frames, at, fps });
    return fps;
  }
}

/** framesPerSecond when the entry has it, otherwise the rate of its decoded (or encoded) frame counter. */
function framesPerSecond(entry: Record<string, unknown>, rates: FrameRates | undefined): number {
  if (isNum(entry.framesPerSecond)) return entry.framesPerSecond;
  const frames = entry.type === "inbound-rtp" ? entry.framesDecoded : entry.framesEncoded;
  if (!rates || !isNum(frames) || !isNum(entry.timestamp) || typeof entry.id !== "string") return 0;
  return rates.rate(entry.id, frames, entry.timestamp);
}

/** None when no video entry reports a frame width: a zero-sized record would show as a broken stream. */
export function screenStatsFrom(
  report: StatsEntries,
  bitrate: number,
  rates?: FrameRates,
): ScreenStats | null {
  let kept: { width: number; height: number; fps: number } | null = null;
  let limited: string | null = null;
  for (const value of report.values()) {
    const entry = value as Record<string, unknown>;
    if (entry.kind !== "video" || (entry.type !== "inbound-rtp" && entry.type !== "outbound-rtp")) continue;
    const reason = entry.qualityLimitationReason;
    if (typeof reason === "string" && reason !== "none") limited = reason;
    const width = num(entry.frameWidth);
    // Measured for every layer, so a counter's rate stays current while another layer is the larger one.
    const fps = Math.round(framesPerSecond(entry, rates));
    if (kept === null || width > kept.width) kept = { width, height: num(entry.frameHeight), fps };
  }
  if (kept === null) return null;
  const { width, height, fps } = kept;
  if (width === 0) return null;
  return { width, height, fps, kbps: Math.round(num(bitrate) / 1000), limited };
}
