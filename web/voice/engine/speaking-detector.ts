// Who is speaking: an analyser on every microphone in the room (the own one included), read every tick, with a
// hold so that a pause between words does not flicker the ring.
import { ignoreFailure } from "../../core/failures.ts";
import {
  ANALYSER_FFT_SIZE,
  SPEAKING_TICK_MS,
  holdMsOf,
  rmsOf,
  sameMembers,
  voiceThresholdOf,
} from "../speaking.ts";
import type { EngineState } from "./engine-state.ts";

interface SpeakingAnalyser {
  analyser: AnalyserNode;
  source: MediaStreamAudioSourceNode;
  data: Uint8Array<ArrayBuffer>;
}

export interface SpeakingDeps {
  /** May throw where the page has no audio. */
  createAudioContext(): AudioContext;
  now(): number;
  /** The local microphone's media track, which a device switch or re-capture replaces. */
  ownMicTrack(): MediaStreamTrack | null;
}

export class SpeakingDetector {
  #ctx: AudioContext | null = null;
  readonly #analysers = new Map<string, SpeakingAnalyser>();
  readonly #lastVoice = new Map<string, number>();
  #emitted = new Set<string>();
  #timer: ReturnType<typeof setInterval> | null = null;
  #ownTrackId: string | null = null;
  #stopResuming = () => {};

  constructor(
    private readonly state: EngineState,
    private readonly deps: SpeakingDeps,
  ) {}

  ensureContext(): AudioContext | null {
    if (!this.#ctx) {
      try {
        this.#ctx = this.deps.createAudioContext();
      } catch {
        return null;
      }
      const ctx = this.#ctx;
      // Browsers start a context suspended until the page is used; the first press or key resumes it.
      const resume = () => {
        if (ctx.state === "suspended") ctx.resume().catch(ignoreFailure("the next press or key tries again"));
      };
      window.addEventListener("pointerdown", resume, true);
      window.addEventListener("keydown", resume, true);
      this.#stopResuming = () => {
        window.removeEventListener("pointerdown", resume, true);
        window.removeEventListener("keydown", resume, true);
      };
    }
    if (this.#ctx.state === "suspended")
      this.#ctx.resume().catch(ignoreFailure("the next press or key tries again"));
    return this.#ctx;
  }

  attach(identity: string, mediaTrack: MediaStreamTrack): void {
    try {
      const ctx = this.ensureContext();
      if (!ctx) return;
      this.detach(identity);
      const source = ctx.createMediaStreamSource(new MediaStream([mediaTrack]));
      const analyser = ctx.createAnalyser();
      analyser.fftSize = ANALYSER_FFT_SIZE;
      source.connect(analyser);
      this.#analysers.set(identity, { analyser, source, data: new Uint8Array(analyser.fftSize) });
    } catch {
      // that participant is just never shown speaking
    }
  }

  detach(identity: string): void {
    const entry = this.#analysers.get(identity);
    if (entry) {
      try {
        entry.source.disconnect();
      } catch {
        // already disconnected
      }
    }
    this.#analysers.delete(identity);
    this.#lastVoice.delete(identity);
  }

  /** Follows the local microphone's media track, which a device switch or re-capture replaces. */
  private syncOwn(): void {
    const room = this.state.room;
    if (!room) return;
    const identity = room.localParticipant.identity;
    const track = this.deps.ownMicTrack();
    const id = track?.id ?? null;
    if (id === this.#ownTrackId) return;
    this.#ownTrackId = id;
    if (track && id !== null) this.attach(identity, track);
    else this.detach(identity);
  }

  start(): void {
    // Only the timer restarts: the analysers of people already in the room were attached while connecting.
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#timer = setInterval(() => this.tick(), SPEAKING_TICK_MS);
  }

  tick(): void {
    if (this.#ctx?.state === "suspended")
      this.#ctx.resume().catch(ignoreFailure("the next tick tries again"));
    this.syncOwn();
    const now = this.deps.now();
    const speaking = new Set<string>();
    if (!this.state.deafened) {
      for (const [identity, { analyser, data }] of this.#analysers) {
        analyser.getByteTimeDomainData(data);
        if (rmsOf(data) > voiceThresholdOf(identity)) this.#lastVoice.set(identity, now);
        if (now - (this.#lastVoice.get(identity) ?? 0) < holdMsOf(identity)) speaking.add(identity);
      }
    }
    if (sameMembers(speaking, this.#emitted)) return;
    this.#emitted = speaking;
    this.state.emit("speakingChanged", new Set(speaking));
  }

  stop(): void {
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#timer = null;
    for (const identity of [...this.#analysers.keys()]) this.detach(identity);
    this.#emitted = new Set();
    this.#ownTrackId = null;
    // A context left open keeps the page's audio rendering running after the call; the next call makes its own.
    this.#stopResuming();
    this.#stopResuming = () => {};
    const ctx = this.#ctx;
    this.#ctx = null;
    ctx?.close().catch(ignoreFailure("a context that will not close is closed already"));
  }
}
