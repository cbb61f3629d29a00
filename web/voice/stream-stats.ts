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

const num = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);

/** None when no video entry reports a frame width: a zero-sized record would show as a broken stream. */
export function screenStatsFrom(report: StatsEntries, bitrate: number): ScreenStats | null {
  let kept: { width: number; height: number; fps: number } | null = null;
  let limited: string | null = null;
  for (const value of report.values()) {
    const entry = value as Record<string, unknown>;
    if (entry.kind !== "video" || (entry.type !== "inbound-rtp" && entry.type !== "outbound-rtp")) continue;
    const reason = entry.qualityLimitationReason;
    if (typeof reason === "string" && reason !== "none") limited = reason;
    const width = num(entry.frameWidth);
    if (kept === null || width > kept.width)
      kept = { width, height: num(entry.frameHeight), fps: Math.round(num(entry.framesPerSecond)) };
  }
  if (kept === null) return null;
  const { width, height, fps } = kept;
  if (width === 0) return null;
  return { width, height, fps, kbps: Math.round(num(bitrate) / 1000), limited };
}
