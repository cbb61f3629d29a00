// The line a stream's statistics show on its tile and in the viewer.
import type { ScreenStats } from "../stream-stats.ts";

export const STATS_POLL_MS = 1_000;

export interface StatsText {
  text: string;
  /** The encoder holds the quality back: shown in the danger colour. */
  limited: boolean;
}

const LIMITS: Record<string, string> = { cpu: " · CPU no limite", bandwidth: " · upload no limite" };

/** "1080p · 60 FPS · 4.2 Mbps", with the limit the encoder reports when asked for (the tile, not the viewer). */
export function statsText(stats: ScreenStats, withLimit: boolean): StatsText {
  let text = `${stats.height}p · ${stats.fps} FPS`;
  if (stats.kbps > 0) text += ` · ${(stats.kbps / 1000).toFixed(1)} Mbps`;
  const limit = withLimit && stats.limited ? LIMITS[stats.limited] : undefined;
  return limit ? { text: text + limit, limited: true } : { text, limited: false };
}
