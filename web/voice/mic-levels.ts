// Who hears the microphone chains' level reports: the settings' input meter and the noise popover subscribe here,
// so neither pulls in the engine (and its media library) before a room or the microphone test needs it.
import type { GateLevel } from "./mic-settings.ts";

export type LevelListener = (level: GateLevel) => void;

/** The call chain's reports. */
export const micLevelListeners = new Set<LevelListener>();
/** The microphone test chain's reports. */
export const micTestLevelListeners = new Set<LevelListener>();

export function deliverLevel(listeners: ReadonlySet<LevelListener>, level: GateLevel): void {
  for (const listener of listeners) listener(level);
}

export function onMicLevel(listener: LevelListener): () => void {
  micLevelListeners.add(listener);
  return () => micLevelListeners.delete(listener);
}

export function onMicTestLevel(listener: LevelListener): () => void {
  micTestLevelListeners.add(listener);
  return () => micTestLevelListeners.delete(listener);
}
