import { useEffect, useState } from "react";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import type { ScreenStats } from "../stream-stats.ts";
import { asScreenStats, STATS_POLL_MS } from "./stats-line.ts";

/** The stream's statistics, asked once a second while `enabled`; none until the engine has any. */
export function useStreamStats(userId: string, enabled: boolean): ScreenStats | null {
  const { screenStatsOf } = useSessionActions();
  const [stats, setStats] = useState<ScreenStats | null>(null);
  useEffect(() => {
    if (!enabled) return;
    let live = true;
    const poll = async () => {
      const answer = await Promise.resolve(screenStatsOf(userId)).catch(() => null);
      if (live) setStats(asScreenStats(answer));
    };
    void poll();
    const timer = setInterval(() => void poll(), STATS_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [userId, enabled, screenStatsOf]);
  return enabled ? stats : null;
}
