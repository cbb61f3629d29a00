// The voice engine and its media library are most of the main window's code, and nothing before a room needs them:
// the session and the voice views get a stand-in that fetches the engine on the first call that needs one. Until it
// is there no room can have been joined, so the idle answers are the true ones.
import { logFailure } from "../core/failures.ts";
import type { CallEngine, CallEngineEvents, CallSettings } from "../core/session/calls.ts";
import type { VoiceMedia } from "./media/voice-media.ts";

/** All the engine is to the window: the session's engine and settings, the views' media. */
export type WholeEngine = CallEngine & CallSettings & VoiceMedia;

export interface LazyEngine {
  engine: CallEngine;
  settings: CallSettings;
  media: VoiceMedia;
  /** Fetches the engine (once) and resolves when the stand-ins answer with it. */
  ready(): Promise<WholeEngine>;
}

type Handlers = { [E in keyof CallEngineEvents]?: CallEngineEvents[E] };

export function lazyEngine(
  load: () => Promise<WholeEngine>,
  idle: { engine: CallEngine; settings: CallSettings; media: VoiceMedia },
): LazyEngine {
  let engine: WholeEngine | null = null;
  let loading: Promise<WholeEngine> | null = null;
  const handlers: Handlers = {};
  const mediaListeners = new Set<() => void>();
  const mediaChanged = () => {
    for (const listener of [...mediaListeners]) listener();
  };

  const ready = () =>
    (loading ??= load().then(
      (loaded) => {
        for (const [event, handler] of Object.entries(handlers)) {
          loaded.on(event as keyof CallEngineEvents, handler as never);
        }
        loaded.onMediaChange(mediaChanged);
        engine = loaded;
        // The views read their media again, now from the engine.
        mediaChanged();
        return loaded;
      },
      (error: unknown) => {
        // A failed fetch is tried again by the next call.
        loading = null;
        throw error;
      },
    ));
  const current = () => engine ?? idle.engine;
  const currentSettings = () => engine ?? idle.settings;
  const currentMedia = () => engine ?? idle.media;
  const fail = logFailure("voice engine");
  /** Calls that need the engine: they fetch it. */
  const needs =
    <A extends unknown[], T>(run: (e: WholeEngine, ...args: A) => Promise<T>) =>
    (...args: A): Promise<T> =>
      engine ? run(engine, ...args) : ready().then((e) => run(e, ...args));
  const later =
    <A extends unknown[]>(run: (e: WholeEngine, ...args: A) => void) =>
    (...args: A): void => {
      if (engine) run(engine, ...args);
      else ready().then((e) => run(e, ...args), fail);
    };
  /** Calls that undo what only an engine can have done: without one on its way there is nothing to undo. */
  const undoes =
    <P, A extends unknown[], T>(part: () => P, run: (e: P, ...args: A) => Promise<T>) =>
    (...args: A): Promise<T> =>
      loading && !engine ? loading.then(() => run(part(), ...args)) : run(part(), ...args);
  const undoesNow =
    <P, A extends unknown[]>(part: () => P, run: (e: P, ...args: A) => void) =>
    (...args: A): void => {
      if (loading && !engine) loading.then(() => run(part(), ...args), fail);
      else run(part(), ...args);
    };

  const callEngine: CallEngine = {
    get roomId() {
      return current().roomId;
    },
    on(event, handler) {
      handlers[event] = handler as never;
      engine?.on(event, handler);
    },
    join: needs((e, roomId: string) => e.join(roomId)),
    leave: undoes(current, (e, reason?: string) => e.leave(reason)),
    reset: undoesNow(current, (e) => e.reset()),
    setVoice: needs((e, muted: boolean, deafened: boolean) => e.setVoice(muted, deafened)),
    isSharing: () => current().isSharing(),
    isCameraOn: () => current().isCameraOn(),
    startScreenShare: needs((e) => e.startScreenShare()),
    stopScreenShare: undoes(current, (e) => e.stopScreenShare()),
    switchShareSource: needs((e) => e.switchShareSource()),
    setCamera: needs((e, on: boolean) => e.setCamera(on)),
    watchStream: later((e, sharerId: string, watching: boolean) => e.watchStream(sharerId, watching)),
    watchedIds: () => current().watchedIds(),
  };

  const settings: CallSettings = {
    setAudioDevice: needs((e, kind: Parameters<CallSettings["setAudioDevice"]>[0], id: string) =>
      e.setAudioDevice(kind, id),
    ),
    getUserVolume: (userId) => currentSettings().getUserVolume(userId),
    setUserVolume: later((e, userId: string, gain: number) => e.setUserVolume(userId, gain)),
    getStreamVolume: (sharerId) => currentSettings().getStreamVolume(sharerId),
    setStreamVolume: later((e, sharerId: string, gain: number) => e.setStreamVolume(sharerId, gain)),
    noiseMode: () => currentSettings().noiseMode(),
    setNoiseMode: later((e, mode: string) => e.setNoiseMode(mode)),
    micGate: () => currentSettings().micGate(),
    setMicGate: later((e, gate: unknown) => e.setMicGate(gate)),
    startMicTest: needs((e) => e.startMicTest()),
    stopMicTest: undoesNow(currentSettings, (e) => e.stopMicTest()),
    hwAccel: () => currentSettings().hwAccel(),
  };

  const media: VoiceMedia = {
    mediaTick: () => currentMedia().mediaTick(),
    onMediaChange(listener) {
      mediaListeners.add(listener);
      return () => void mediaListeners.delete(listener);
    },
    cameraTrackOf: (userId) => currentMedia().cameraTrackOf(userId),
    screenTrackOf: (userId) => currentMedia().screenTrackOf(userId),
    screenStatsOf: (userId) => currentMedia().screenStatsOf(userId),
    peekStream: later((e, userId: string, on: boolean) => e.peekStream(userId, on)),
    unblockAudio: needs((e) => e.unblockAudio()),
  };

  return { engine: callEngine, settings, media, ready };
}
