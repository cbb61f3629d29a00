// The call's microphone: published while neither muted nor deafened, captured with the chosen device and the
// browser's own suppression when that is the mode, and run through the chain of the current settings.
import { Track, type LocalAudioTrack } from "livekit-client";
import { ignoreFailure } from "../../core/failures.ts";
import type { ScopedLogger } from "../../shell/logging/logging.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref } from "../../shell/prefs/storage.ts";
import type { MicConstraints, MicSource } from "../audio-probe.ts";
import { deliverLevel, micLevelListeners } from "../mic-levels.ts";
import { denoiseOf, gateSettings, noiseMode, type GateSettings } from "../mic-settings.ts";
import type { EngineState } from "./engine-state.ts";
import type { MicChain, MicChainFactory } from "./mic-chain.ts";

const CHAIN_FAILED = "[mic] cadeia do microfone falhou — seguindo sem filtro";

export interface MicrophoneDeps {
  probe: {
    applyEchoCancelProbe(constraints: MicConstraints): MicConstraints;
    reportMicSettings(track: MicSource | null): void;
    probeLog(text: string): void;
  };
  log: Pick<ScopedLogger, "warn">;
  loadMicChain(): Promise<MicChainFactory>;
}

export class Microphone {
  /** The chain on the call's microphone track; it ends with the room's tracks. */
  processor: MicChain | null = null;

  constructor(
    private readonly state: EngineState,
    private readonly deps: MicrophoneDeps,
  ) {}

  private get open(): boolean {
    return !this.state.muted && !this.state.deafened;
  }

  captureOptions(): MicConstraints {
    const micId = readPref(PREF_KEYS.micId);
    return this.deps.probe.applyEchoCancelProbe({
      ...(micId && { deviceId: micId }),
      echoCancellation: true,
      noiseSuppression: noiseMode() === "browser",
    });
  }

  /** The local microphone track, muted or not. */
  track(): LocalAudioTrack | null {
    const track = this.state.room?.localParticipant.getTrackPublication(Track.Source.Microphone)?.track;
    return track?.kind === Track.Kind.Audio ? (track as LocalAudioTrack) : null;
  }

  private report(): void {
    const track = this.track();
    this.deps.probe.reportMicSettings(
      track && { label: track.mediaStreamTrack.label, getSettings: () => track.getSourceTrackSettings() },
    );
  }

  /**
   * Publishes the microphone while neither muted nor deafened. Off keeps the publication and mutes it, so the
   * latency probe still has its statistics; on unmutes it, or captures and publishes it the first time.
   */
  async applyState(): Promise<void> {
    const room = this.state.room;
    if (!room) return;
    const enabled = this.open;
    try {
      await room.localParticipant.setMicrophoneEnabled(enabled, enabled ? this.captureOptions() : undefined);
      if (enabled && room === this.state.room) this.report();
    } catch {
      // no microphone, or it was refused: the call goes on listening only
      return;
    }
    if (enabled && room === this.state.room) await this.applyChain();
  }

  /** Captures the microphone again with the current options; unmuting alone would keep the old ones. */
  async restartCapture(): Promise<void> {
    const track = this.track();
    if (!track) {
      await this.applyState();
      return;
    }
    await track.restartTrack(this.captureOptions());
    this.report();
    await this.applyChain();
  }

  async reapplyForProbe(): Promise<void> {
    if (!this.state.room) {
      this.deps.probe.probeLog("(sem sala conectada)");
      return;
    }
    if (!this.open) {
      this.deps.probe.probeLog("microfone mudo — a rota do áudio só muda com captura ativa");
      return;
    }
    await this.restartCapture();
  }

  /**
   * The stored mode applied: the capture is taken again so that the browser's own suppression follows it
   * (unmuting an existing track would keep the old capture options), then the chain is rebuilt.
   */
  async noiseModeChanged(): Promise<void> {
    if (!this.state.room || !this.open) return;
    try {
      const track = this.track();
      if (this.processor && track)
        await track.stopProcessor().catch(ignoreFailure("the processor goes with the track it ran on"));
      this.processor = null;
      await this.restartCapture();
    } catch {
      // the microphone stays as it was
    }
  }

  async gateChanged(gate: GateSettings): Promise<void> {
    if (this.processor) {
      this.processor.setGate(gate);
      if (gate.mode === "off" && this.processor.denoise === "none") await this.applyChain();
      return;
    }
    if (gate.mode !== "off" && this.state.room && this.open) await this.applyChain();
  }

  /** Attaches, updates or removes the call microphone's chain; a chain that cannot start leaves the raw microphone. */
  async applyChain(): Promise<void> {
    const track = this.track();
    if (!track) return;
    const denoise = denoiseOf(noiseMode());
    const gate = gateSettings();
    const needed = denoise !== "none" || gate.mode !== "off";
    if (this.processor && track.getProcessor() !== (this.processor as unknown)) this.processor = null;
    try {
      if (!needed) {
        if (this.processor) await track.stopProcessor();
        this.processor = null;
        return;
      }
      if (this.processor?.denoise === denoise) {
        this.processor.setGate(gate);
        return;
      }
      if (this.processor) {
        await track.stopProcessor().catch(ignoreFailure("the processor goes with the track it ran on"));
        this.processor = null;
      }
      const create = await this.deps.loadMicChain();
      const chain = create({ denoise, gate, onLevel: (level) => deliverLevel(micLevelListeners, level) });
      await track.setProcessor(chain as unknown as Parameters<LocalAudioTrack["setProcessor"]>[0]);
      this.processor = chain;
    } catch (error) {
      this.deps.log.warn(CHAIN_FAILED, { error: String(error) });
      this.processor = null;
    }
  }
}
