// The main window's one engine, and what the session and the keybinds reach of it.
import { Room } from "livekit-client";
import { api } from "../core/api.ts";
import type { CallBridge } from "../core/session/calls.ts";
import { alertDialog } from "../shell/dialogs/dialog-queue.ts";
import { createLogger } from "../shell/logging/logger.ts";
import { platform } from "../shell/platform/platform.ts";
import { audioProbe } from "./audio-probe.ts";
import { registerKeybinds, type KeybindDeps, type KeybindRegistration } from "./keybind-registration.ts";
import { loadKeybinds, type KeybindAction } from "./keybinds.ts";
import { soundEffects } from "./sounds.ts";
import { createSessionDeps } from "../shell/session/session-deps.ts";
import { VoiceEngine } from "./voice-engine.ts";
import { logFailure } from "../core/failures.ts";

let mainEngine: VoiceEngine | null = null;

/** The main window's one engine, made at first use and kept for the page's life. */
export function mainVoiceEngine(): VoiceEngine {
  return (mainEngine ??= createVoiceEngine());
}

export function createVoiceEngine(): VoiceEngine {
  return new VoiceEngine({
    createRoom: (options) => new Room(options),
    getRoomToken: (roomId) => api.getRoomToken(roomId),
    sounds: soundEffects,
    probe: audioProbe,
    log: createLogger("voice"),
    createAudioContext: () => new AudioContext(),
    now: () => Date.now(),
  });
}

export const TAKEOVER_TITLE = "Chamada em outro aparelho";
export const TAKEOVER_MESSAGE =
  "Você entrou na chamada por outro aparelho, então saímos da sala aqui. Só dá para estar em uma chamada por vez.";

type Sounds = Pick<typeof soundEffects, "mute" | "unmute" | "deafen" | "undeafen">;

/** The user's own toggles: unmuting while deafened also undeafens, and deafen takes the microphone with it. */
export function engineToggles(engine: VoiceEngine, sounds: Sounds = soundEffects) {
  return {
    toggleMute(): void {
      if (engine.deafened) {
        sounds.undeafen();
        engine.muted = false;
        void engine.setDeafened(false);
        return;
      }
      const muted = !engine.muted;
      (muted ? sounds.mute : sounds.unmute)();
      void engine.setMuted(muted);
    },
    toggleDeafen(): void {
      const deafened = !engine.deafened;
      (deafened ? sounds.deafen : sounds.undeafen)();
      engine.muted = deafened;
      void engine.setDeafened(deafened);
    },
  };
}

/** What the session asks of calls, answered by the engine. */
export function engineCallBridge(
  engine: VoiceEngine,
  options: { sounds?: Sounds; alert?: typeof alertDialog } = {},
): CallBridge {
  const sounds = options.sounds ?? soundEffects;
  const alert = options.alert ?? alertDialog;
  return {
    // Rooms the engine joins by itself belong to no server the session lists.
    roomServerId: () => null,
    leaveRoom: () => engine.leave(),
    afterReady: () => {},
    reset() {
      engine.muted = false;
      engine.deafened = false;
      void engine.disconnectRoom(false);
    },
    voiceState: () => {},
    moderation({ action }) {
      if (action === "disconnect") void engine.leave();
      if (action === "mute" || action === "unmute") {
        (action === "mute" ? sounds.mute : sounds.unmute)();
        void engine.setMuted(action === "mute");
      }
    },
    streamViewer: () => {},
    voiceTakeover() {
      void engine.leave("takeover");
      void alert({ title: TAKEOVER_TITLE, message: TAKEOVER_MESSAGE });
    },
  };
}

/** The main window's session surroundings, with its calls answered by the main engine. */
export const mainSessionDeps = () => createSessionDeps({ calls: engineCallBridge(mainVoiceEngine()) });

/** Puts the stored keybinds to work on the engine: mute, deafen and the overlay. */
export function startEngineKeybinds(
  engine: VoiceEngine,
  deps: KeybindDeps = { platform, log: createLogger("keybinds"), target: window },
): Promise<KeybindRegistration> {
  const toggles = engineToggles(engine);
  const actions: Record<KeybindAction, () => void> = {
    toggleMute: toggles.toggleMute,
    toggleDeafen: toggles.toggleDeafen,
    toggleOverlay: () => void platform.toggleOverlay().catch(logFailure("keybinds")),
  };
  return registerKeybinds(loadKeybinds(), (action) => actions[action](), deps);
}
