// What the engine measures of the room: the microphone's round-trip time every 2 s (and the path the media
// takes, logged when it changes), and a screen track's size, frame rate and bit rate when a view asks.
import {
  ConnectionState,
  type LocalAudioTrack,
  type LocalTrack,
  type RemoteTrack,
  type Track,
} from "livekit-client";
import type { ScopedLogger } from "../../shell/logging/logging.ts";
import {
  isRelayed,
  mediaPathOf,
  rttMsOf,
  selectedCandidatePair,
  type StatsEntry,
  type StatsSource,
} from "../latency.ts";
import { FrameRates, screenStatsFrom, type ScreenStats, type StatsEntries } from "../stream-stats.ts";
import type { EngineState } from "./engine-state.ts";

const LATENCY_INTERVAL_MS = 2000;
// A path over which nothing has arrived for this long is out of reach, though the room may not know yet: its
// round-trip time is the last one it measured. The media server sends something every second.
const SILENT_PATH_MS = 3000;

const countOf = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

export interface StatisticsDeps {
  log: Pick<ScopedLogger, "info" | "warn">;
  micTrack(): LocalAudioTrack | null;
}

export class Statistics {
  #latencyTimer: ReturnType<typeof setInterval> | null = null;
  #rttPairId: string | null = null;
  /** What had arrived over the selected pair at the last look, and when that last changed. */
  #heard = { pairId: "", total: -1, at: 0 };
  // The screen statistics' frame counters between polls.
  readonly #frameRates = new FrameRates();

  constructor(
    private readonly state: EngineState,
    private readonly deps: StatisticsDeps,
  ) {}

  startLatencyProbe(): void {
    this.stopLatencyProbe();
    this.#heard = { pairId: "", total: -1, at: 0 };
    const timer = setInterval(() => {
      void this.measure().then((ms) => {
        // While the room is out of reach its last round-trip time is stale: no figure until it is back.
        if (
          ms !== null &&
          this.#latencyTimer === timer &&
          this.state.room?.state === ConnectionState.Connected
        )
          this.state.emit("latency", ms);
      });
    }, LATENCY_INTERVAL_MS);
    this.#latencyTimer = timer;
  }

  stopLatencyProbe(): void {
    if (this.#latencyTimer !== null) clearInterval(this.#latencyTimer);
    this.#latencyTimer = null;
  }

  async currentRttMs(): Promise<number | null> {
    return (await this.readPair())?.ms ?? null;
  }

  /** The round-trip time while the path is live; 0 (no figure) once nothing has come over it lately. */
  private async measure(): Promise<number | null> {
    const read = await this.readPair();
    if (!read) return null;
    return this.heardLately(read.pair, Date.now()) ? read.ms : 0;
  }

  private async readPair(): Promise<{ pair: StatsEntry; ms: number } | null> {
    try {
      const track = this.deps.micTrack();
      if (!track) return null;
      const report = (await track.getRTCStatsReport()) as StatsSource | undefined;
      if (!report) return null;
      const pair = selectedCandidatePair(report);
      if (!pair) return null;
      const ms = rttMsOf(pair);
      if (ms === null) return null;
      this.logMediaPath(report, pair);
      return { pair, ms };
    } catch {
      return null;
    }
  }

  /** Whether anything (media, control or connectivity checks) arrived over the pair within the last 3 s. */
  private heardLately(pair: StatsEntry, now: number): boolean {
    const total =
      countOf(pair.bytesReceived) + countOf(pair.responsesReceived) + countOf(pair.requestsReceived);
    if (pair.id !== this.#heard.pairId || total !== this.#heard.total)
      this.#heard = { pairId: pair.id, total, at: now };
    return now - this.#heard.at < SILENT_PATH_MS;
  }

  private logMediaPath(report: StatsSource, pair: StatsEntry): void {
    if (pair.id === this.#rttPairId) return;
    this.#rttPairId = pair.id;
    const path = mediaPathOf(report, pair);
    if (isRelayed(path))
      this.deps.log.warn("mídia indo por relay (TURN) — ping fica maior que o normal", { ...path });
    else this.deps.log.info("caminho da mídia", { ...path });
  }

  async screenStatsOf(screen: Track | null): Promise<ScreenStats | null> {
    try {
      const track = screen as RemoteTrack | LocalTrack | null;
      if (!track) return null;
      const report = (await track.getRTCStatsReport()) as StatsEntries | undefined;
      if (!report) return null;
      return screenStatsFrom(report, track.currentBitrate, this.#frameRates);
    } catch {
      return null;
    }
  }
}
