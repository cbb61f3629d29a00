// Reading the round-trip time and the media path out of a WebRTC statistics report.

export interface StatsEntry {
  id: string;
  type: string;
  [field: string]: unknown;
}

/** What `RTCStatsReport` offers; a plain map of entries by id works too. */
export interface StatsSource {
  forEach(callback: (entry: StatsEntry) => void): void;
}

export interface MediaPath {
  local: string;
  remoto: string;
  protocolo: string;
  rttMs: number | null;
}

function entriesOf(report: StatsSource): Map<string, StatsEntry> {
  const entries = new Map<string, StatsEntry>();
  report.forEach((entry) => entries.set(entry.id, entry));
  return entries;
}

/** The pair a transport names as selected; else the first nominated, succeeded pair; else none. */
export function selectedCandidatePair(report: StatsSource): StatsEntry | null {
  const entries = entriesOf(report);
  for (const entry of entries.values()) {
    if (entry.type !== "transport" || typeof entry.selectedCandidatePairId !== "string") continue;
    const pair = entries.get(entry.selectedCandidatePairId);
    if (pair) return pair;
  }
  for (const entry of entries.values()) {
    if (entry.type === "candidate-pair" && entry.nominated === true && entry.state === "succeeded")
      return entry;
  }
  return null;
}

/** Round-trip time of the pair in whole milliseconds, at least 1; none when the pair reports none. */
export function rttMsOf(pair: StatsEntry): number | null {
  const rtt = pair.currentRoundTripTime;
  return typeof rtt === "number" && Number.isFinite(rtt) ? Math.max(1, Math.round(rtt * 1000)) : null;
}

export function mediaPathOf(report: StatsSource, pair: StatsEntry): MediaPath {
  const entries = entriesOf(report);
  const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : "?");
  const local = typeof pair.localCandidateId === "string" ? entries.get(pair.localCandidateId) : undefined;
  const remote = typeof pair.remoteCandidateId === "string" ? entries.get(pair.remoteCandidateId) : undefined;
  const rtt = pair.currentRoundTripTime;
  return {
    local: text(local?.candidateType),
    remoto: text(remote?.candidateType),
    protocolo: text(local?.protocol),
    rttMs: typeof rtt === "number" && Number.isFinite(rtt) ? Math.round(rtt * 1000) : null,
  };
}

export const isRelayed = (path: MediaPath) => path.local === "relay" || path.remoto === "relay";
