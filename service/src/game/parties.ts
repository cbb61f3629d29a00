// Parties: invitations and answers, the leader's calls, and the record every member is shown.
import type { Connection } from "../gateway/hub.ts";
import {
  PARTY_MAX,
  type GameClientFrame,
  type GamePayload,
  type GameServerFrame,
  type Party,
} from "./game-schemas.ts";
import type { GameSender } from "./game-sender.ts";
import type { GameHomes } from "./homes.ts";
import type { GameClock } from "./live-room.ts";
import type { GameRooms } from "./rooms.ts";

const INVITE_MS = 5 * 60_000;

interface PartyRecord {
  id: string;
  leaderId: string;
  members: string[];
  pending: Map<string, number>;
}

export class GameParties {
  private readonly parties = new Map<string, PartyRecord>();
  private readonly partyOf = new Map<string, string>();
  private partyCounter = 0;

  constructor(
    private readonly homes: GameHomes,
    private readonly rooms: GameRooms,
    private readonly sender: GameSender,
    private readonly clock: GameClock,
  ) {}

  reset(): void {
    this.parties.clear();
    this.partyOf.clear();
  }

  /** Whether the owner's party holds the user. */
  inPartyOf(ownerId: string, userId: string): boolean {
    const partyId = this.partyOf.get(ownerId);
    return partyId !== undefined && !!this.parties.get(partyId)?.members.includes(userId);
  }

  private partyRecord(party: PartyRecord): Party {
    return {
      id: party.id,
      members: party.members.map((userId) => {
        const ownerId = this.rooms.roomOfUser(userId);
        return {
          userId,
          name: this.sender.nameOf(userId),
          look: this.homes.get(userId).look,
          leader: userId === party.leaderId,
          room: ownerId === null ? null : { ownerId, ownerName: this.rooms.shape(ownerId).name },
        };
      }),
      pending: [...party.pending.keys()].map((userId) => ({
        userId,
        name: this.sender.nameOf(userId),
      })),
    };
  }

  private tellParty(party: PartyRecord): void {
    const record = this.partyRecord(party);
    for (const userId of party.members)
      this.sender.toUser(userId, { t: "party:state", d: { party: record } });
  }

  /** Something the members are shown of the user changed (where the cat is, its look). */
  changed(userId: string): void {
    const party = this.parties.get(this.partyOf.get(userId) ?? "");
    if (party) this.tellParty(party);
  }

  private notice(userId: string, code: GamePayload<"party:notice">["code"], name?: string): void {
    this.sender.toUser(userId, {
      t: "party:notice",
      d: name === undefined ? { code } : { code, name },
    });
  }

  private dropExpired(party: PartyRecord): void {
    const now = this.clock.now();
    for (const [userId, until] of party.pending) if (until <= now) party.pending.delete(userId);
  }

  private removeMember(party: PartyRecord, userId: string): void {
    party.members = party.members.filter((id) => id !== userId);
    this.partyOf.delete(userId);
    this.sender.toUser(userId, { t: "party:state", d: { party: null } });
    if (party.leaderId === userId && party.members.length > 0) party.leaderId = party.members[0]!;
    if (party.members.length === 0 || (party.members.length === 1 && party.pending.size === 0)) {
      for (const id of party.members) {
        this.partyOf.delete(id);
        this.sender.toUser(id, { t: "party:state", d: { party: null } });
      }
      this.parties.delete(party.id);
      return;
    }
    this.tellParty(party);
  }

  handle(connection: Connection, frame: GameClientFrame): void {
    const me = connection.userId;
    const mine = this.parties.get(this.partyOf.get(me) ?? "");
    if (mine) this.dropExpired(mine);
    const d = (frame.d ?? {}) as Record<string, unknown>;
    // A client that still shows a party this service does not know (it restarted) hears that there is none.
    const partyless = ["party:leave", "party:kick", "party:lead", "party:call"];
    if (!mine && partyless.includes(frame.t))
      return this.sender.send(connection, {
        t: "party:state",
        d: { party: null },
      });
    switch (frame.t) {
      case "party:invite":
        return this.invite(connection, mine, d.userId as string);
      case "party:answer":
        return this.answer(me, mine, d.partyId as string, !!d.accept);
      case "party:leave":
        if (mine) this.removeMember(mine, me);
        return;
      case "party:kick":
        return this.kick(me, mine, d.userId as string);
      case "party:lead": {
        const userId = d.userId as string;
        if (!mine || mine.leaderId !== me || !mine.members.includes(userId)) return;
        mine.leaderId = userId;
        return this.tellParty(mine);
      }
      case "party:call":
        return this.call(connection, mine);
      default:
        return;
    }
  }

  private invite(connection: Connection, mine: PartyRecord | undefined, userId: string): void {
    const me = connection.userId;
    const myRoom = this.rooms.roomOfConnection(connection);
    if (userId === me || myRoom === undefined || !this.rooms.get(myRoom)?.cats.has(userId)) {
      return this.notice(me, "away", this.sender.nameOf(userId));
    }
    if (this.partyOf.has(userId)) return this.notice(me, "busy", this.sender.nameOf(userId));
    let party = mine;
    if (!party) {
      party = {
        id: `party-${(++this.partyCounter).toString(36)}`,
        leaderId: me,
        members: [me],
        pending: new Map(),
      };
      this.parties.set(party.id, party);
      this.partyOf.set(me, party.id);
    }
    if (party.pending.has(userId)) return this.notice(me, "invited", this.sender.nameOf(userId));
    if (party.members.length + party.pending.size >= PARTY_MAX) return this.notice(me, "full");
    party.pending.set(userId, this.clock.now() + INVITE_MS);
    this.sender.toUser(userId, {
      t: "party:invited",
      d: {
        partyId: party.id,
        from: { userId: me, name: this.sender.nameOf(me) },
        members: party.members.length,
      },
    });
    this.tellParty(party);
    return this.notice(me, "invited", this.sender.nameOf(userId));
  }

  private answer(me: string, mine: PartyRecord | undefined, partyId: string, accept: boolean): void {
    const party = this.parties.get(partyId);
    if (party) this.dropExpired(party);
    if (!party || !party.pending.has(me)) return this.notice(me, "expired");
    party.pending.delete(me);
    if (!accept) {
      this.notice(party.leaderId, "declined", this.sender.nameOf(me));
      if (party.members.length === 1 && party.pending.size === 0) this.removeMember(party, party.leaderId);
      else this.tellParty(party);
      return;
    }
    if (party.members.length >= PARTY_MAX) return this.notice(me, "full");
    if (mine) this.removeMember(mine, me);
    party.members.push(me);
    this.partyOf.set(me, party.id);
    return this.tellParty(party);
  }

  private kick(me: string, mine: PartyRecord | undefined, userId: string): void {
    if (!mine || mine.leaderId !== me || userId === me) return;
    if (mine.pending.delete(userId)) {
      if (mine.members.length === 1 && mine.pending.size === 0) this.removeMember(mine, me);
      else this.tellParty(mine);
      return;
    }
    if (!mine.members.includes(userId)) return;
    this.notice(userId, "removed");
    return this.removeMember(mine, userId);
  }

  private call(connection: Connection, mine: PartyRecord | undefined): void {
    const me = connection.userId;
    const ownerId = this.rooms.roomOfConnection(connection);
    if (!mine || mine.leaderId !== me || ownerId === undefined) return;
    const call: GameServerFrame = {
      t: "party:called",
      d: {
        by: this.sender.nameOf(me),
        ownerId,
        ownerName: this.rooms.shape(ownerId).name,
      },
    };
    for (const userId of mine.members) if (userId !== me) this.sender.toUser(userId, call);
  }
}
