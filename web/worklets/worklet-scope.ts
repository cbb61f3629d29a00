// What the audio worklet scope offers that the page's type library does not describe.

export interface WorkletPort {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
  close(): void;
}

export interface WorkletProcessor {
  readonly port: WorkletPort;
}

export type ProcessorClass = new (options?: AudioWorkletNodeOptions) => WorkletProcessor & {
  process(inputs: Float32Array[][], outputs: Float32Array[][]): boolean;
};

interface WorkletScope {
  AudioWorkletProcessor: new () => WorkletProcessor;
  registerProcessor(name: string, processor: ProcessorClass): void;
  currentTime: number;
  sampleRate: number;
}

export const scope = globalThis as unknown as WorkletScope;
