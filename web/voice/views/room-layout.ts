// Which tiles a voice room shows: open streams, cameras, and the rest as avatars or chips.
import type { Participant } from "../../core/session/derived.ts";

export interface RoomLayout {
  sharers: Participant[];
  others: Participant[];
  openStreams: Participant[];
  minimised: Participant[];
  /** Everyone with a camera, a sharer included. */
  cameras: Participant[];
  /** Others without a camera: chips beside streams and cameras. */
  quiet: Participant[];
  gridCount: number;
  /** No streams and no cameras: everyone is an avatar tile. */
  avatarsOnly: boolean;
}

export function roomLayout(
  people: readonly Participant[],
  hasCamera: (userId: string) => boolean,
  minimisedIds: ReadonlySet<string>,
): RoomLayout {
  const sharers = people.filter((p) => p.sharing);
  const others = people.filter((p) => !p.sharing);
  const openStreams = sharers.filter((p) => !minimisedIds.has(p.id));
  const minimised = sharers.filter((p) => minimisedIds.has(p.id));
  const cameras = people.filter((p) => hasCamera(p.id));
  const quiet = others.filter((p) => !hasCamera(p.id));
  const media = openStreams.length + cameras.length;
  return {
    sharers,
    others,
    openStreams,
    minimised,
    cameras,
    quiet,
    gridCount: media > 0 ? media : others.length,
    avatarsOnly: media === 0,
  };
}

export interface KickRights {
  serverId: string | null;
  canModerate: boolean;
  canActOn(targetId: string): boolean;
}

/** Kick is offered on someone else's tile in a server's room, to a moderator who outranks them. */
export const mayKick = (p: Participant, rights: KickRights): boolean =>
  !p.isSelf && !!rights.serverId && rights.canModerate && rights.canActOn(p.id);

/** "Speaking" means in the speaking set and not muted. */
export const isSpeaking = (p: Participant, speakingIds: ReadonlySet<string>): boolean =>
  !p.muted && speakingIds.has(p.id);

export const peopleCount = (n: number) => (n === 1 ? `${n} pessoa` : `${n} pessoas`);
