import type Database from "better-sqlite3";
import { EmailLinks } from "./auth/email-links.ts";
import { Sessions } from "./auth/sessions.ts";
import { GameService } from "./game/game-service.ts";
import { Hub } from "./gateway/hub.ts";
import { Presence } from "./gateway/presence.ts";
import { Outbox } from "./outbox.ts";
import { Bans } from "./store/bans.ts";
import { Blocks } from "./store/blocks.ts";
import { Dms } from "./store/dms.ts";
import { Friends } from "./store/friends.ts";
import { GlobalChat } from "./store/global-chat.ts";
import { Layout } from "./store/layout.ts";
import { Messages } from "./store/messages.ts";
import { Profiles } from "./store/profiles.ts";
import { Quests } from "./store/quests.ts";
import { ReadStates } from "./store/read-states.ts";
import { Roles } from "./store/roles.ts";
import { Servers } from "./store/servers.ts";
import { SupportLogs } from "./store/support-logs.ts";
import { Uploads } from "./store/uploads.ts";
import { Users } from "./store/users.ts";
import { MediaRemovals } from "./store/media-removals.ts";
import { mediaRooms, type MediaRooms, type RetryTimes } from "./voice/media-rooms.ts";
import type { RoomTokenSettings } from "./voice/room-tokens.ts";
import { VoiceStates } from "./voice/voice-states.ts";

/** Everything a route or a gateway handler reaches, built once per running service. */
export interface Context {
  db: Database.Database;
  users: Users;
  sessions: Sessions;
  links: EmailLinks;
  outbox: Outbox;
  servers: Servers;
  layout: Layout;
  roles: Roles;
  bans: Bans;
  friends: Friends;
  blocks: Blocks;
  quests: Quests;
  profiles: Profiles;
  uploads: Uploads;
  supportLogs: SupportLogs;
  voice: VoiceStates;
  roomTokens: RoomTokenSettings;
  /** The media server's own API, to put people out of its rooms. */
  media: MediaRooms;
  messages: Messages;
  reads: ReadStates;
  dms: Dms;
  globalChat: GlobalChat;
  hub: Hub;
  presence: Presence;
  /** The game: players' records, and the rooms, parties and arenas in memory. */
  game: GameService;
  /** Where this service is reached, for the links in mails. */
  publicUrl: () => string;
  /** Usernames and e-mails, in lower case, of the service's staff named in its settings. */
  staffNames: ReadonlySet<string>;
  heartbeatIntervalMs: number;
  log: (line: string) => void;
}

export function createContext(options: {
  db: Database.Database;
  outboxFolder: string | undefined;
  uploadsFolder: string;
  supportLogsFolder: string;
  roomTokens: RoomTokenSettings;
  mediaRetry?: RetryTimes;
  publicUrl: () => string;
  staffNames?: readonly string[];
  heartbeatIntervalMs: number;
  log: (line: string) => void;
}): Context {
  const { db } = options;
  const users = new Users(db);
  const servers = new Servers(db);
  const messages = new Messages(db);
  const reads = new ReadStates(db);
  const dms = new Dms(db, users, messages, reads);
  const hub = new Hub();
  const ctx: Omit<Context, "game"> & { game?: GameService } = {
    db,
    users,
    sessions: new Sessions(db),
    links: new EmailLinks(db),
    outbox: new Outbox(db, options.outboxFolder, options.log),
    servers,
    layout: new Layout(db),
    roles: new Roles(db),
    bans: new Bans(db),
    friends: new Friends(db),
    blocks: new Blocks(db),
    quests: new Quests(db),
    profiles: new Profiles(db),
    uploads: new Uploads(db, options.uploadsFolder),
    supportLogs: new SupportLogs(options.supportLogsFolder),
    voice: new VoiceStates(),
    roomTokens: options.roomTokens,
    media: mediaRooms(options.roomTokens, new MediaRemovals(db), options.log, options.mediaRetry),
    messages,
    reads,
    dms,
    globalChat: new GlobalChat(db),
    hub,
    presence: new Presence(hub, (userId) =>
      [...servers.coMemberIds(userId), ...dms.partnerIds(userId)].filter((id) => id !== userId),
    ),
    publicUrl: options.publicUrl,
    staffNames: new Set((options.staffNames ?? []).map((n) => n.trim().toLowerCase()).filter(Boolean)),
    heartbeatIntervalMs: options.heartbeatIntervalMs,
    log: options.log,
  };
  ctx.game = new GameService(ctx as Context, gameClock());
  return ctx as Context;
}

/** The game's clock: the real time, shifted by test runs. */
function gameClock(): { now(): number; shift: number } {
  const clock = { shift: 0, now: () => Date.now() + clock.shift };
  return clock;
}
