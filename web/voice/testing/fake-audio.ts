// An audio context that renders nothing: it records the notes it is given, and its analysers report the level
// a test sets for the media track they listen to.

export interface RecordedNote {
  type: OscillatorType;
  freq: number;
  start: number;
  stop: number;
  /** The gain's automation: [method, value, time]. */
  gain: [string, number, number][];
}

class FakeParam {
  value = 0;
  readonly events: [string, number, number][] = [];
  setValueAtTime(value: number, time: number) {
    this.events.push(["set", value, time]);
    return this;
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push(["exp", value, time]);
    return this;
  }
}

class FakeNode {
  readonly connections: unknown[] = [];
  connect(target: unknown) {
    this.connections.push(target);
    return target;
  }
  disconnect() {
    this.connections.length = 0;
  }
}

export class FakeAnalyser extends FakeNode {
  fftSize = 2048;
  trackId: string | null = null;
  constructor(private readonly ctx: FakeAudioContext) {
    super();
  }
  /** A square wave of the set amplitude: its root mean square is that amplitude. */
  getByteTimeDomainData(data: Uint8Array) {
    const level = (this.trackId && this.ctx.levels.get(this.trackId)) || 0;
    for (let i = 0; i < data.length; i++) data[i] = Math.round(128 + (i % 2 ? -1 : 1) * level * 127);
  }
}

class FakeSource extends FakeNode {
  constructor(readonly trackId: string | null) {
    super();
  }
  override connect(target: unknown) {
    if (target instanceof FakeAnalyser) target.trackId = this.trackId;
    return super.connect(target);
  }
}

export class FakeAudioContext extends EventTarget {
  static created: FakeAudioContext[] = [];
  state: AudioContextState = "running";
  currentTime = 10;
  readonly destination = new FakeNode();
  readonly notes: RecordedNote[] = [];
  /** Level per media track id, as a root mean square in [0, 1]. */
  readonly levels = new Map<string, number>();
  resumes = 0;

  constructor() {
    super();
    FakeAudioContext.created.push(this);
  }

  async resume() {
    this.resumes++;
    this.setState("running");
  }

  async suspend() {
    this.setState("suspended");
  }

  async close() {
    this.setState("closed");
  }

  setState(state: AudioContextState) {
    this.state = state;
    this.dispatchEvent(new Event("statechange"));
  }

  createOscillator() {
    const note: RecordedNote = { type: "sine", freq: 0, start: NaN, stop: NaN, gain: [] };
    this.notes.push(note);
    const osc = new FakeNode() as FakeNode & Record<string, unknown>;
    const frequency = new FakeParam();
    Object.assign(osc, {
      frequency,
      start: (time: number) => {
        note.start = time;
        note.freq = frequency.value;
      },
      stop: (time: number) => (note.stop = time),
    });
    Object.defineProperty(osc, "type", { set: (type: OscillatorType) => (note.type = type) });
    const connect = osc.connect.bind(osc);
    osc.connect = (target: unknown) => {
      const gain = (target as { gain?: FakeParam }).gain;
      if (gain) note.gain = gain.events;
      return connect(target);
    };
    return osc;
  }

  createGain() {
    return Object.assign(new FakeNode(), { gain: new FakeParam() });
  }

  createAnalyser() {
    return new FakeAnalyser(this);
  }

  createMediaStreamSource(stream: { getTracks(): { id: string }[] }) {
    return new FakeSource(stream.getTracks()[0]?.id ?? null);
  }
}

/** The context as the code under test sees it. */
export const asAudioContext = (ctx: FakeAudioContext) => ctx as unknown as AudioContext;

/** The stream the engine wraps a single track in; happy-dom's has no track list. */
export class FakeMediaStream {
  constructor(private readonly tracks: { id: string }[] = []) {}
  getTracks() {
    return [...this.tracks];
  }
}
