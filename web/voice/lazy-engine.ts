// The voice engine and its media library are most of the main window's code, and nothing before a room needs them:
// the session gets a stand-in that fetches the engine on the first call that needs one. Until it is there no room
// can have been joined, so the idle engine's answers are the true ones.
import { logFailure } from "../core/failures.ts";
import type { CallEngine, CallEngineEvents } from "../core/session/calls.ts";

export interface LazyCallEngine extends CallEngine {
  /** Fetches the engine (once) and resolves when the stand-in answers with it. */
  ready(): Promise<CallEngine>;
}

type Handlers = { [E in keyof CallEngineEvents]?: CallEngineEvents[E] };

export function lazyCallEngine(load: () => Promise<CallEngine>, idle: CallEngine): LazyCallEngine {
  let engine: CallEngine | null = null;
  let loading: Promise<CallEngine> | null = null;
  const handlers: Handlers = {};

  const ready = () =>
    (loading ??= load().then(
      (loaded) => {
        for (const [event, handler] of Object.entries(handlers)) {
          loaded.on(event as keyof CallEngineEvents, handler as never);
        }
        engine = loaded;
        return loaded;
      },
      (error: unknown) => {
        // A failed fetch is tried again by the next call.
        loading = null;
        throw error;
      },
    ));
  const current = () => engine ?? idle;
  const fail = logFailure("voice engine");
  /** Calls that need the engine: they fetch it. */
  const needs =
    <A extends unknown[], T>(run: (e: CallEngine, ...args: A) => Promise<T>) =>
    (...args: A): Promise<T> =>
      engine ? run(engine, ...args) : ready().then((e) => run(e, ...args));
  const later =
    <A extends unknown[]>(run: (e: CallEngine, ...args: A) => void) =>
    (...args: A): void => {
      if (engine) run(engine, ...args);
      else ready().then((e) => run(e, ...args), fail);
    };
  /** Calls that undo what only an engine can have done: without one on its way there is nothing to undo. */
  const undoes =
    <A extends unknown[], T>(run: (e: CallEngine, ...args: A) => Promise<T>) =>
    (...args: A): Promise<T> =>
      loading && !engine ? loading.then((e) => run(e, ...args)) : run(current(), ...args);
  const undoesNow =
    <A extends unknown[]>(run: (e: CallEngine, ...args: A) => void) =>
    (...args: A): void => {
      if (loading && !engine) loading.then((e) => run(e, ...args), fail);
      else run(current(), ...args);
    };

  return {
    ready,
    get roomId() {
      return current().roomId;
    },
    on(event, handler) {
      handlers[event] = handler as never;
      engine?.on(event, handler);
    },
    join: needs((e, roomId: string) => e.join(roomId)),
    leave: undoes((e, reason?: string) => e.leave(reason)),
    reset: undoesNow((e) => e.reset()),
    setVoice: needs((e, muted: boolean, deafened: boolean) => e.setVoice(muted, deafened)),
    isSharing: () => current().isSharing(),
    isCameraOn: () => current().isCameraOn(),
    startScreenShare: needs((e) => e.startScreenShare()),
    stopScreenShare: undoes((e) => e.stopScreenShare()),
    switchShareSource: needs((e) => e.switchShareSource()),
    setCamera: needs((e, on: boolean) => e.setCamera(on)),
    watchStream: later((e, sharerId: string, watching: boolean) => e.watchStream(sharerId, watching)),
    peekStream: later((e, sharerId: string, on: boolean) => e.peekStream(sharerId, on)),
    watchedIds: () => current().watchedIds(),
    cameraTrackOf: (userId) => current().cameraTrackOf(userId),
    screenTrackOf: (userId) => current().screenTrackOf(userId),
    screenStatsOf: (userId) => current().screenStatsOf(userId),
    setAudioDevice: needs((e, kind: Parameters<CallEngine["setAudioDevice"]>[0], id: string) =>
      e.setAudioDevice(kind, id),
    ),
    getUserVolume: (userId) => current().getUserVolume(userId),
    setUserVolume: later((e, userId: string, gain: number) => e.setUserVolume(userId, gain)),
    getStreamVolume: (sharerId) => current().getStreamVolume(sharerId),
    setStreamVolume: later((e, sharerId: string, gain: number) => e.setStreamVolume(sharerId, gain)),
    unblockAudio: needs((e) => e.unblockAudio()),
    noiseMode: () => current().noiseMode(),
    setNoiseMode: later((e, mode: string) => e.setNoiseMode(mode)),
    micGate: () => current().micGate(),
    setMicGate: later((e, settings: unknown) => e.setMicGate(settings)),
    hwAccel: () => current().hwAccel(),
    startMicTest: needs((e) => e.startMicTest()),
    stopMicTest: undoesNow((e) => e.stopMicTest()),
  };
}
