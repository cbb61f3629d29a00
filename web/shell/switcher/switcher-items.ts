// What the quick switcher lists for a query: people, conversations, channels, rooms and servers.
import {
  BOT_USER_ID,
  type DmChannel,
  type FriendLists,
  type Server,
  type TextChannel,
  type User,
  type VoiceRoom,
} from "../../core/records.ts";

export const QUICK_SWITCHER_SECTIONS = [
  "Conversas recentes",
  "Pessoas",
  "Canais de texto",
  "Canais de voz",
  "Servidores",
] as const;
export type SwitcherSection = (typeof QUICK_SWITCHER_SECTIONS)[number];

export type SwitcherItem = { key: string; section: SwitcherSection } & (
  | { kind: "dm"; dmId: string; user: User }
  | { kind: "person"; user: User; from: string }
  | { kind: "text"; channel: TextChannel; server: Server }
  | { kind: "voice"; room: VoiceRoom; server: Server }
  | { kind: "server"; server: Server }
);

export type SwitcherFilter = "all" | "people" | "channels" | "servers";

const PREFIXES: Record<string, SwitcherFilter> = { "@": "people", "#": "channels", "*": "servers" };

export interface SwitcherSource {
  userId: string | null;
  dms: readonly DmChannel[];
  friends: FriendLists;
  servers: readonly Server[];
}

export interface ParsedQuery {
  filter: SwitcherFilter;
  term: string;
  hasPrefix: boolean;
}

export function parseQuery(input: string): ParsedQuery {
  const query = input.trimStart();
  const filter = PREFIXES[query.charAt(0)];
  if (!filter) return { filter: "all", term: query.toLowerCase(), hasPrefix: false };
  return { filter, term: query.slice(1).trimStart().toLowerCase(), hasPrefix: true };
}

/** Everyone the user might want to reach, keyed by id, each once: conversation partners, friends, members. */
export function peopleOf(source: SwitcherSource): Map<string, { user: User; from: string }> {
  const people = new Map<string, { user: User; from: string }>();
  for (const dm of source.dms) people.set(dm.other.id, { user: dm.other, from: "conversa" });
  // A friend replaces the conversation's entry; a Map keeps the first insertion's place.
  for (const link of source.friends.friends) people.set(link.user.id, { user: link.user, from: "amigo" });
  for (const server of source.servers) {
    for (const member of server.members) {
      if (!people.has(member.id)) people.set(member.id, { user: member, from: server.name });
    }
  }
  if (source.userId) people.delete(source.userId);
  people.delete(BOT_USER_ID);
  return people;
}

const byPosition = <T extends { position: number }>(list: readonly T[]) =>
  [...list].sort((a, b) => a.position - b.position);
const contains = (text: string | null | undefined, term: string) =>
  !!text && text.toLowerCase().includes(term);
const userMatches = (user: User, term: string) =>
  term === "" || contains(user.name, term) || contains(user.username, term);
const nameMatches = (name: string, term: string) => term === "" || contains(name, term);

export function switcherItems(source: SwitcherSource, input: string): SwitcherItem[] {
  const { filter, term, hasPrefix } = parseQuery(input);
  const everything = term === "" && !hasPrefix;
  const wants = (f: SwitcherFilter) => filter === "all" || filter === f;
  const items: SwitcherItem[] = [];

  if (wants("people")) {
    source.dms
      .filter((dm) => userMatches(dm.other, term))
      .slice(0, 12)
      .forEach((dm) =>
        items.push({
          key: `dm:${dm.id}`,
          section: "Conversas recentes",
          kind: "dm",
          dmId: dm.id,
          user: dm.other,
        }),
      );
    if (!everything) {
      [...peopleOf(source).values()]
        .filter((p) => userMatches(p.user, term))
        .sort((a, b) => a.user.name.localeCompare(b.user.name))
        .slice(0, 24)
        .forEach((p) =>
          items.push({
            key: `person:${p.user.id}`,
            section: "Pessoas",
            kind: "person",
            user: p.user,
            from: p.from,
          }),
        );
    }
  }
  if (wants("channels") && !everything) {
    source.servers
      .flatMap((server) => byPosition(server.textChannels).map((channel) => ({ server, channel })))
      .filter(({ channel }) => nameMatches(channel.name, term))
      .slice(0, 24)
      .forEach(({ server, channel }) =>
        items.push({ key: `text:${channel.id}`, section: "Canais de texto", kind: "text", channel, server }),
      );
    source.servers
      .flatMap((server) => byPosition(server.voiceRooms).map((room) => ({ server, room })))
      .filter(({ room }) => nameMatches(room.name, term))
      .slice(0, 24)
      .forEach(({ server, room }) =>
        items.push({ key: `voice:${room.id}`, section: "Canais de voz", kind: "voice", room, server }),
      );
  }
  if (wants("servers")) {
    source.servers
      .filter((server) => nameMatches(server.name, term))
      .slice(0, 24)
      .forEach((server) =>
        items.push({ key: `server:${server.id}`, section: "Servidores", kind: "server", server }),
      );
  }
  return items;
}

/** The next selection for an arrow key, wrapping around both ends. */
export function moveSelection(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  const from = Math.min(index, count - 1);
  return (from + step + count) % count;
}
