// The microphone test: the microphone played back to the user through the chain of the current settings, apart
// from any call.
import { ignoreFailure } from "../../core/failures.ts";
import type { ScopedLogger } from "../../shell/logging/logging.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref } from "../../shell/prefs/storage.ts";
import { deliverLevel, micTestLevelListeners } from "../mic-levels.ts";
import { denoiseOf, gateSettings, noiseMode, type GateSettings } from "../mic-settings.ts";
import type { MicChain, MicChainFactory } from "./mic-chain.ts";

const TEST_CHAIN_FAILED = "[mic] teste: cadeia falhou — tocando sem filtro";

interface RunningTest {
  stream: MediaStream;
  processor: MicChain | null;
  audio: HTMLAudioElement;
  gen: number;
}

export interface MicTestDeps {
  log: Pick<ScopedLogger, "warn">;
  loadMicChain(): Promise<MicChainFactory>;
  /** The microphone capture; the page's own unless a test hands one in. */
  userMedia?(constraints: MediaStreamConstraints): Promise<MediaStream>;
}

export class MicTest {
  running: RunningTest | null = null;

  constructor(private readonly deps: MicTestDeps) {}

  get active(): boolean {
    return this.running !== null;
  }

  /** Plays the microphone back through the chain of the current settings; a refused microphone rejects. */
  async start(): Promise<void> {
    if (this.running) return;
    const micId = readPref(PREF_KEYS.micId);
    const constraints: MediaStreamConstraints = {
      audio: {
        ...(micId && { deviceId: { ideal: micId } }),
        echoCancellation: true,
        noiseSuppression: noiseMode() === "browser",
        autoGainControl: true,
      },
    };
    const stream = await (this.deps.userMedia
      ? this.deps.userMedia(constraints)
      : navigator.mediaDevices.getUserMedia(constraints));
    if (this.running) {
      // another start got there first
      for (const track of stream.getTracks()) track.stop();
      return;
    }
    const audio = document.createElement("audio");
    audio.autoplay = true;
    const speakerId = readPref(PREF_KEYS.speakerId);
    const sink = audio as HTMLAudioElement & { setSinkId?(id: string): Promise<void> };
    if (speakerId && typeof sink.setSinkId === "function")
      await sink.setSinkId(speakerId).catch(ignoreFailure("the system's output device plays instead"));
    this.running = { stream, processor: null, audio, gen: 0 };
    await this.rebuild();
  }

  /** A new chain for the settings of now; a newer rebuild or a stop meanwhile wins. */
  async rebuild(): Promise<void> {
    const test = this.running;
    if (!test) return;
    const gen = ++test.gen;
    const old = test.processor;
    test.processor = null;
    await old?.destroy().catch(ignoreFailure("the old chain is dropped either way"));
    const track = test.stream.getAudioTracks()[0];
    if (!track) return;
    let chain: MicChain | null = null;
    try {
      const create = await this.deps.loadMicChain();
      chain = create({
        denoise: denoiseOf(noiseMode()),
        gate: gateSettings(),
        onLevel: (level) => deliverLevel(micTestLevelListeners, level),
      });
      await chain.init({ track });
    } catch (error) {
      this.deps.log.warn(TEST_CHAIN_FAILED, { error: String(error) });
      chain = null;
    }
    if (this.running !== test || test.gen !== gen) {
      await chain
        ?.destroy()
        .catch(ignoreFailure("a test that was stopped meanwhile drops its chain either way"));
      return;
    }
    test.processor = chain;
    test.audio.srcObject = new MediaStream([chain?.processedTrack ?? track]);
    await test.audio.play()?.catch(ignoreFailure("the test plays as soon as the page may play sound"));
  }

  /** Another device: the test starts over on it, or stays off if it cannot. */
  async restart(): Promise<void> {
    if (!this.running) return;
    this.stop();
    await this.start().catch(ignoreFailure("the test stays off until its button is pressed again"));
  }

  setGate(gate: GateSettings): void {
    this.running?.processor?.setGate(gate);
  }

  stop(): void {
    const test = this.running;
    if (!test) return;
    this.running = null;
    test.gen++;
    test.audio.pause();
    test.audio.srcObject = null;
    for (const track of test.stream.getTracks()) track.stop();
    void test.processor?.destroy().catch(ignoreFailure("the test's chain is dropped either way"));
    test.processor = null;
  }
}
