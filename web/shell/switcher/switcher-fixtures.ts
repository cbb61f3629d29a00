// Small records for the switcher's and the main pane's tests.
import type { DmChannel, Member, Profile, Server, User } from "../../core/records.ts";

export const person = (id: string, name: string, username?: string): User => ({ id, name, username });

/** A profile of the user with nothing set but what `over` gives. */
export const testProfile = (user: User, over: Partial<Profile> = {}): Profile => ({
  user,
  banner: null,
  bio: null,
  decoration: null,
  badges: [],
  cardFrame: null,
  ...over,
});

export function dm(id: string, other: User, unread = 0): DmChannel {
  return { id, other, lastMessage: null, unread, updatedAt: 0 };
}

export function testServer(
  id: string,
  name: string,
  parts: { text?: string[]; voice?: string[]; members?: User[] } = {},
): Server {
  const channel = (prefix: string) => (channelName: string, position: number) => ({
    id: `${id}-${prefix}-${channelName}`,
    serverId: id,
    name: channelName,
    position,
    categoryId: null,
  });
  return {
    id,
    name,
    ownerId: "owner",
    inviteCode: `${id}-code`,
    image: null,
    captureProtected: false,
    roles: [],
    categories: [],
    textChannels: (parts.text ?? []).map(channel("t")),
    voiceRooms: (parts.voice ?? []).map(channel("v")),
    members: (parts.members ?? []).map((u): Member => ({ ...u, roleIds: [], voiceMuted: false })),
  };
}
