// The audio devices the settings offer, and the one the user picked last.
import { Room } from "livekit-client";
import type { AudioDeviceKind } from "../../core/session/calls.ts";
import { PREF_KEYS } from "../../shell/prefs/keys.ts";
import { readPref } from "../../shell/prefs/storage.ts";

/** The devices of that kind, asking for the permission their names need; none where the page may not list them. */
export async function listAudioDevices(kind: AudioDeviceKind): Promise<MediaDeviceInfo[]> {
  try {
    return await Room.getLocalDevices(kind, true);
  } catch {
    return [];
  }
}

export function deviceKey(kind: AudioDeviceKind): string {
  return kind === "audioinput" ? PREF_KEYS.micId : PREF_KEYS.speakerId;
}

export function preferredDevice(kind: AudioDeviceKind): string | null {
  return readPref(deviceKey(kind));
}
