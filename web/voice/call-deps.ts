// The session's calls in the main window: the engine (fetched when first needed), the platform bridge, the sounds
// and the keybinds.
import { detectRunningGame } from "../core/game-detection.ts";
import {
  DefaultCallSettings,
  IdleCallEngine,
  type CallDeps,
  type CallEngine,
  type CallSettings,
} from "../core/session/calls.ts";
import type { GameDetection } from "../core/session/ports.ts";
import { alertDialog } from "../shell/dialogs/dialog-queue.ts";
import { createLogger } from "../shell/logging/logger.ts";
import { platform } from "../shell/platform/platform.ts";
import { PAGE_EVENTS } from "../shell/prefs/keys.ts";
import { createSessionDeps } from "../shell/session/session-deps.ts";
import { registerKeybinds, type KeybindDeps } from "./keybind-registration.ts";
import { loadKeybinds, saveKeybinds } from "./keybinds.ts";
import { lazyEngine } from "./lazy-engine.ts";
import { noMedia } from "./media/voice-media.ts";
import { gateSettings, noiseMode } from "./mic-settings.ts";
import { ringLoop, soundEffects } from "./sounds.ts";
import { ignoreFailure } from "../core/failures.ts";

export function engineCallDeps(
  engine: CallEngine,
  settings: CallSettings,
  keybindDeps: KeybindDeps = { platform, log: createLogger("keybinds"), target: window },
): CallDeps {
  return {
    engine,
    settings,
    native: platform,
    sounds: {
      play: (name) => soundEffects[name](),
      startRing: (stillRinging) => ringLoop.start(stillRinging),
      stopRing: () => ringLoop.stop(),
    },
    keybinds: {
      load: loadKeybinds,
      save: saveKeybinds,
      register: (keybinds, run) => registerKeybinds(keybinds, run, keybindDeps),
    },
    alert: (title, message) =>
      void alertDialog({ title, message }).catch(ignoreFailure("the room was left whether or not it shows")),
    shareLog: createLogger("native-share"),
  };
}

/** In the desktop program only: the running game, now, every 30 s and when the settings ask. */
export function gameDetection(): GameDetection | null {
  if (!platform.isDesktop) return null;
  return {
    detect: detectRunningGame,
    onRequest(listener) {
      window.addEventListener(PAGE_EVENTS.gameActivity, listener);
      return () => window.removeEventListener(PAGE_EVENTS.gameActivity, listener);
    },
  };
}

/** Before the engine is there the microphone's settings come from the preferences, as the engine's own do. */
class StoredCallSettings extends DefaultCallSettings {
  override noiseMode = noiseMode;
  override micGate = gateSettings;
}

/** The main window's one engine, fetched on its first use. */
export const mainEngine = lazyEngine(() => import("./engine-calls.ts").then((m) => m.mainVoiceEngine()), {
  engine: new IdleCallEngine(),
  settings: new StoredCallSettings(),
  media: noMedia,
});

/** The main window's session surroundings, with its calls answered by the main engine. */
export const mainSessionDeps = () =>
  createSessionDeps({
    calls: engineCallDeps(mainEngine.engine, mainEngine.settings),
    games: gameDetection(),
  });
