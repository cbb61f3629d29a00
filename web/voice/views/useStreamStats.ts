import { useEffect, useState } from "react";
import { useVoiceMedia } from "../media/VoiceMediaContext.tsx";
import type { ScreenStats } from "../stream-stats.ts";
import { STATS_POLL_MS } from "./stats-line.ts";

/** The stream's statistics, asked once a second while `enabled`; none until the engine has any. */
export function useStreamStats(userId: string, enabled: boolean): ScreenStats | null {
  const media = useVoiceMedia();
  const [stats, setStats] = useState<ScreenStats | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const poll = async () => {
      const answer = await media.screenStatsOf(userId).catch(() => null);
      if (live) setStats(answer);
    };
    void poll();
    const timer = setInterval(() => void poll(), STATS_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [userId, enabled, media]);
  return enabled ? stats : null;
}
