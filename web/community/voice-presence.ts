// Who is in which voice room, as the community views show it. The session's calls answer when they are there;
// until then the rooms are read from the voice states the session holds, named from the people it knows.
import { BOT_USER_ID, BOT_USER_IMAGE, BOT_USER_NAME, type User, type VoiceState } from "../core/records.ts";
import type { Session } from "../core/session/session.ts";
import type { SessionState } from "../core/session/state.ts";

export interface Participant {
  id: string;
  name: string;
  image: string | null;
  /** Muted or deafened. */
  muted: boolean;
  deafened: boolean;
  sharing: boolean;
  isSelf: boolean;
}

/** What the calls side of the session adds, when it is there. */
export interface CallsView {
  participantsOf?: (roomId: string) => Participant[];
  speakingIds?: ReadonlySet<string>;
  connectedRoomId?: string | null;
  joinRoom?: (roomId: string) => Promise<unknown>;
  getUserVolume?: (userId: string) => number;
  setUserVolume?: (userId: string, gain: number) => void;
  getStreamVolume?: (userId: string) => number;
  setStreamVolume?: (userId: string, gain: number) => void;
}

type Directory = Pick<SessionState, "user" | "serverList" | "dms" | "friends">;

/** Later sources win: partners, friends, members of every server, the user, the bot. */
export function peopleDirectory(s: Directory): Map<string, User> {
  const out = new Map<string, User>();
  for (const dm of s.dms) out.set(dm.other.id, dm.other);
  for (const link of s.friends.friends) out.set(link.user.id, link.user);
  for (const server of s.serverList) for (const member of server.members) out.set(member.id, member);
  if (s.user) out.set(s.user.id, s.user);
  out.set(BOT_USER_ID, { id: BOT_USER_ID, name: BOT_USER_NAME, image: BOT_USER_IMAGE });
  return out;
}

export function participantsFromStates(
  s: Directory & { voiceStates: Record<string, VoiceState> },
  roomId: string,
): Participant[] {
  const directory = peopleDirectory(s);
  return Object.values(s.voiceStates)
    .filter((v) => v.roomId === roomId)
    .map((v) => {
      const person = directory.get(v.userId);
      return {
        id: v.userId,
        name: person?.name ?? "Desconhecido",
        image: person?.image ?? null,
        muted: v.muted || v.deafened,
        deafened: v.deafened,
        sharing: v.sharing,
        isSelf: v.userId === s.user?.id,
      };
    })
    .sort((a, b) => a.name.localeCompare(b.name, "pt-BR"));
}

const noOne: ReadonlySet<string> = new Set();

export interface VoicePresence {
  participantsOf(roomId: string): Participant[];
  speakingIds: ReadonlySet<string>;
  connectedRoomId: string | null;
}

export function voicePresenceOf(session: Session): VoicePresence {
  const calls = session as Session & CallsView;
  return {
    participantsOf: calls.participantsOf ?? ((roomId) => participantsFromStates(session, roomId)),
    speakingIds: calls.speakingIds ?? noOne,
    connectedRoomId: calls.connectedRoomId ?? null,
  };
}

/** The session's calls, if it has them. */
export const callsOf = (session: Session | object): CallsView => session as CallsView;
