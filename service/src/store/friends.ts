import type Database from "better-sqlite3";
import { newId } from "../ids.ts";
import type { FriendLists } from "../schemas.ts";
import { userRecord } from "./users.ts";

export interface FriendLinkRow {
  id: string;
  requester_id: string;
  addressee_id: string;
  accepted: number;
}

/** One link per pair of people: a request from one to the other until it is accepted, then a friendship. */
export class Friends {
  constructor(private readonly db: Database.Database) {}

  link(linkId: string): FriendLinkRow | undefined {
    return this.db
      .prepare("SELECT id, requester_id, addressee_id, accepted FROM friend_links WHERE id = ?")
      .get(linkId) as FriendLinkRow | undefined;
  }

  between(a: string, b: string): FriendLinkRow | undefined {
    const [low, high] = a < b ? [a, b] : [b, a];
    return this.db
      .prepare(
        "SELECT id, requester_id, addressee_id, accepted FROM friend_links WHERE user_low = ? AND user_high = ?",
      )
      .get(low, high) as FriendLinkRow | undefined;
  }

  request(requesterId: string, addresseeId: string): void {
    const [low, high] = requesterId < addresseeId ? [requesterId, addresseeId] : [addresseeId, requesterId];
    this.db
      .prepare(
        `INSERT INTO friend_links (id, requester_id, addressee_id, user_low, user_high, created_at)
         VALUES (?, ?, ?, ?, ?, ?)`,
      )
      .run(newId(), requesterId, addresseeId, low, high, Date.now());
  }

  accept(linkId: string): void {
    this.db.prepare("UPDATE friend_links SET accepted = 1 WHERE id = ?").run(linkId);
  }

  remove(linkId: string): void {
    this.db.prepare("DELETE FROM friend_links WHERE id = ?").run(linkId);
  }

  /** The user's own view: friends, requests received and requests sent, oldest first. */
  listsOf(userId: string): FriendLists {
    const rows = this.db
      .prepare(
        `SELECT l.id, l.requester_id, l.accepted, u.id AS user_id, u.name, u.username, u.image
         FROM friend_links l
         JOIN users u ON u.id = CASE WHEN l.requester_id = ? THEN l.addressee_id ELSE l.requester_id END
         WHERE l.requester_id = ? OR l.addressee_id = ? ORDER BY l.created_at, l.rowid`,
      )
      .all(userId, userId, userId) as {
      id: string;
      requester_id: string;
      accepted: number;
      user_id: string;
      name: string;
      username: string | null;
      image: string | null;
    }[];
    const lists: FriendLists = { friends: [], incoming: [], outgoing: [] };
    for (const row of rows) {
      const link = { id: row.id, user: userRecord({ ...row, id: row.user_id }) };
      if (row.accepted === 1) lists.friends.push(link);
      else if (row.requester_id === userId) lists.outgoing.push(link);
      else lists.incoming.push(link);
    }
    return lists;
  }
}
