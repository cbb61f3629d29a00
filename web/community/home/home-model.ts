// What the home screen lists: friends by tab and search, and the conversations not closed on this device.
import { mentionsToPlainText } from "../../core/mentions.ts";
import type { DmChannel, FriendLink, FriendLists, PresenceStatus } from "../../core/records.ts";

export type FriendsTab = "online" | "all" | "pending" | "add";

/** The search as typed: trimmed, lower-cased, one leading "@" dropped. */
export const friendQuery = (typed: string): string => typed.trim().toLowerCase().replace(/^@/, "");

export const linkMatches = (link: FriendLink, query: string): boolean =>
  query === "" ||
  link.user.name.toLowerCase().includes(query) ||
  (link.user.username ?? "").toLowerCase().includes(query);

export interface FriendSection {
  title: string;
  kind: "friend" | "incoming" | "outgoing";
  links: FriendLink[];
  empty: string;
}

const NO_MATCH = "Ninguém bate com a busca.";

/** The sections a tab shows, each with its links in the session's order and its empty text. */
export function friendSections(
  tab: Exclude<FriendsTab, "add">,
  lists: FriendLists,
  typed: string,
  statusOf: (userId: string) => PresenceStatus,
): FriendSection[] {
  const query = friendQuery(typed);
  const pick = (links: readonly FriendLink[]) => links.filter((l) => linkMatches(l, query));
  const empty = (text: string) => (query === "" ? text : NO_MATCH);
  switch (tab) {
    case "online":
      return [
        {
          title: "Online",
          kind: "friend",
          links: pick(lists.friends).filter((l) => statusOf(l.user.id) !== "offline"),
          empty: empty("Nenhum amigo online agora."),
        },
      ];
    case "all":
      return [
        {
          title: "Todos os amigos",
          kind: "friend",
          links: pick(lists.friends),
          empty: empty("Você ainda não adicionou ninguém."),
        },
      ];
    case "pending":
      return [
        {
          title: "Recebidos",
          kind: "incoming",
          links: pick(lists.incoming),
          empty: empty("Nenhum pedido recebido."),
        },
        {
          title: "Enviados",
          kind: "outgoing",
          links: pick(lists.outgoing),
          empty: empty("Nenhum pedido enviado."),
        },
      ];
  }
}

export const presenceText = (status: string): string =>
  status === "online" ? "Online" : status === "dnd" ? "Ocupado" : "Offline";

/** A conversation is listed unless it was closed and nothing was written since. */
export function isListed(dm: DmChannel, closedDms: ReadonlyMap<string, number>): boolean {
  const closedAt = closedDms.get(dm.id);
  return closedAt === undefined || (dm.lastMessage?.createdAt ?? 0) > closedAt;
}

/** The badge of an unread count: capped at "99+". */
export const unreadLabel = (unread: number): string => (unread > 99 ? "99+" : String(unread));

/** The line under a partner's name. */
export function dmPreview(
  dm: DmChannel,
  myId: string | undefined,
  nameOf: (userId: string) => string | null,
): string {
  const last = dm.lastMessage;
  if (!last) return "Sem mensagens ainda";
  const text = mentionsToPlainText(last.content, nameOf);
  return last.authorId === myId ? `Você: ${text}` : text;
}
