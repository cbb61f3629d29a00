// The microphone chain as a track processor: the raw track, an optional noise suppressor (RNNoise or
// DeepFilterNet3) and the noise gate, all on the audio thread of one 48 kHz audio context.
import type { AudioProcessorOptions, Track, TrackProcessor } from "livekit-client";
import { ignoreFailure } from "../core/failures.ts";
import { createDeepFilter } from "./deepfilter.ts";
import { gateWorkletUrl, loadRnnoiseAssets, type RnnoiseAssets } from "./mic-assets.ts";
import type { Denoise, GateLevel, GateSettings } from "./mic-settings.ts";

export const CHAIN_SAMPLE_RATE = 48_000;

export interface MicProcessorOptions {
  denoise: Denoise;
  gate: GateSettings;
  onLevel: ((level: GateLevel) => void) | null;
}

/** Where a chain gets its parts; tests hand in their own. */
export interface MicChainParts {
  createContext(): AudioContext;
  gateWorkletUrl: string;
  loadRnnoise(): Promise<RnnoiseAssets>;
  createDeepFilter(context: AudioContext): Promise<AudioWorkletNode>;
}

export const browserParts: MicChainParts = {
  createContext: () => new AudioContext({ sampleRate: CHAIN_SAMPLE_RATE }),
  gateWorkletUrl,
  loadRnnoise: loadRnnoiseAssets,
  createDeepFilter,
};

type Destroyable = AudioNode & { destroy?(): void; port?: MessagePort };

export class MicProcessor implements TrackProcessor<Track.Kind.Audio, AudioProcessorOptions> {
  readonly name = "dravo-mic";
  processedTrack?: MediaStreamTrack;
  ctx: AudioContext | null = null;
  source: MediaStreamAudioSourceNode | null = null;
  denoiser: Destroyable | null = null;
  gate: AudioWorkletNode | null = null;

  constructor(
    readonly opts: MicProcessorOptions,
    private readonly parts: MicChainParts = browserParts,
  ) {}

  get denoise(): Denoise {
    return this.opts.denoise;
  }

  async init({ track }: { track: MediaStreamTrack }): Promise<void> {
    try {
      await this.build(track);
    } catch (error) {
      // A half-built chain would keep its audio context, of which a page gets only a few.
      await this.destroy();
      throw error;
    }
  }

  private async build(track: MediaStreamTrack): Promise<void> {
    const ctx = this.parts.createContext();
    this.ctx = ctx;
    this.source = ctx.createMediaStreamSource(new MediaStream([track]));
    let last: AudioNode = this.source;

    if (this.opts.denoise === "rnnoise") {
      const rnnoise = await this.parts.loadRnnoise();
      await ctx.audioWorklet.addModule(rnnoise.workletUrl);
      this.denoiser = rnnoise.createNode(ctx, { wasmBinary: rnnoise.wasmBinary, maxChannels: 1 });
    } else if (this.opts.denoise === "deepfilter") {
      this.denoiser = await this.parts.createDeepFilter(ctx);
    }
    if (this.denoiser) {
      last.connect(this.denoiser);
      last = this.denoiser;
    }

    await ctx.audioWorklet.addModule(this.parts.gateWorkletUrl);
    const gate = new AudioWorkletNode(ctx, "dravo-gate", {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
    });
    this.gate = gate;
    gate.port.postMessage(this.opts.gate);
    gate.port.onmessage = (event: MessageEvent<GateLevel>) => this.opts.onLevel?.(event.data);
    last.connect(gate);

    const destination = ctx.createMediaStreamDestination();
    gate.connect(destination);
    this.processedTrack = destination.stream.getAudioTracks()[0];
  }

  setGate(settings: GateSettings): void {
    this.opts.gate = settings;
    this.gate?.port.postMessage(settings);
  }

  async restart({ track }: { track: MediaStreamTrack }): Promise<void> {
    await this.destroy();
    await this.init({ track });
  }

  async destroy(): Promise<void> {
    try {
      this.denoiser?.destroy?.();
    } catch {
      // its worklet is gone with the context anyway
    }
    this.denoiser?.port?.close();
    this.gate?.port.close();
    this.source?.disconnect();
    const ctx = this.ctx;
    this.ctx = null;
    this.source = null;
    this.denoiser = null;
    this.gate = null;
    this.processedTrack = undefined;
    await ctx?.close().catch(ignoreFailure("a context that will not close is closed already"));
  }
}
