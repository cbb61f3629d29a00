// The audio devices a person can choose between. Listing asks the media library, which comes with the voice engine:
// that is fetched on the first listing rather than at sign-in.
import type { AudioDeviceKind } from "../core/session/calls.ts";

export type { AudioDeviceKind };

export interface AudioDevice {
  deviceId: string;
  label: string;
}

export interface AudioDeviceList {
  devices: AudioDevice[];
  /** The device chosen last time, if one was. */
  preferred: string | null;
}

const loadDeviceList = () => import("./engine/device-list.ts");

export async function listAudioDevices(kind: AudioDeviceKind): Promise<AudioDeviceList> {
  const { listAudioDevices: listFromLibrary, preferredDevice } = await loadDeviceList();
  const listed = await listFromLibrary(kind);
  return {
    devices: listed.map((d) => ({ deviceId: d.deviceId, label: d.label })),
    preferred: preferredDevice(kind),
  };
}
