// Whom the popout shows, with their standing in the open server and the voice room they are in, and where it sits.
import { memberColor, memberRoles } from "../../core/permissions.ts";
import type { FriendLists, Role, Server, User, VoiceRoom } from "../../core/records.ts";
import type { Participant } from "../../core/session/derived.ts";

export interface PopoutPerson {
  user: User;
  roles: Role[];
  color: string | null;
  owner: boolean;
  room: { room: VoiceRoom; server: Server; sharing: boolean } | null;
}

export interface PopoutInputs {
  activeServerId: string | null;
  serverList: readonly Server[];
  dms: readonly { other: User }[];
  friends: FriendLists;
  user: User | null;
  participantsOf(roomId: string): Participant[];
}

/**
 * A member of the open server, else of any server in order, else a conversation partner, else the user, else
 * someone on the friend lists (a stranger's request must be answerable from its row); else nobody.
 */
export function popoutPerson(s: PopoutInputs, userId: string): PopoutPerson | null {
  const active = s.serverList.find((x) => x.id === s.activeServerId) ?? null;
  const activeMember = active?.members.find((m) => m.id === userId);
  let user: User | undefined = activeMember;
  for (const server of s.serverList) {
    if (user) break;
    user = server.members.find((m) => m.id === userId);
  }
  user ??= s.dms.find((d) => d.other.id === userId)?.other;
  if (!user && s.user?.id === userId) user = s.user;
  for (const list of [s.friends.friends, s.friends.incoming, s.friends.outgoing]) {
    if (user) break;
    user = list.find((l) => l.user.id === userId)?.user;
  }
  if (!user) return null;
  let room: PopoutPerson["room"] = null;
  search: for (const server of s.serverList)
    for (const voiceRoom of server.voiceRooms) {
      const here = s.participantsOf(voiceRoom.id).find((p) => p.id === userId);
      if (here) {
        room = { room: voiceRoom, server, sharing: here.sharing };
        break search;
      }
    }
  return {
    user,
    roles: active && activeMember ? memberRoles(active, activeMember) : [],
    color: active && activeMember ? memberColor(active, activeMember) : null,
    owner: active?.ownerId === userId,
    room,
  };
}

export const POPOUT_WIDTH = 300;

/** At the pointer, kept 12 px from the right and bottom edges and 8 px from the left and top. */
export function popoutPlacement(
  at: { x: number; y: number },
  height: number,
  viewport: { width: number; height: number },
): { left: number; top: number; maxHeight: number } {
  return {
    left: Math.max(8, Math.min(at.x, viewport.width - POPOUT_WIDTH - 12)),
    top: Math.max(8, Math.min(at.y, viewport.height - height - 12)),
    maxHeight: viewport.height - 16,
  };
}

/** Polls for the conversation with a person, reading the session afresh each time: about a second at most. */
export async function waitForDm(
  find: () => string | null,
  wait: (ms: number) => Promise<void> = (ms) => new Promise((r) => setTimeout(r, ms)),
): Promise<string | null> {
  for (let attempt = 0; attempt <= 40; attempt++) {
    const id = find();
    if (id) return id;
    if (attempt < 40) await wait(25);
  }
  return null;
}
