import type Database from "better-sqlite3";
import { z } from "zod";
import { hashPassword } from "./auth/passwords.ts";
import { clearAll } from "./db/schema.ts";
import type { GameService } from "./game/game-service.ts";
import type { Hub } from "./gateway/hub.ts";
import { HttpError, notFound } from "./http/errors.ts";
import type { Router } from "./http/router.ts";
import { newId, newInviteCode } from "./ids.ts";
import type { Outbox } from "./outbox.ts";
import type { Servers } from "./store/servers.ts";
import type { SupportLogs } from "./store/support-logs.ts";
import type { Users } from "./store/users.ts";
import { stateOf, type VoiceStates } from "./voice/voice-states.ts";

export interface TestControlPorts {
  db: Database.Database;
  users: Users;
  outbox: Outbox;
  servers: Servers;
  supportLogs: SupportLogs;
  voice: VoiceStates;
  hub: Hub;
  /** The game: players' records, and the rooms, parties and arenas in memory. */
  game: GameService;
}

/** A one-shot fault for the next request to a path: a refusal, a delay, or both. */
interface Fault {
  method: string | undefined;
  path: string;
  delayMs: number;
  fail?: { status: number; code: string; message: string } | undefined;
}

export class Faults {
  private pending: Fault[] = [];

  add(fault: Fault): void {
    this.pending.push(fault);
  }

  clear(): void {
    this.pending = [];
  }

  /** Takes the fault meant for this request, if any. */
  take(method: string, path: string): Fault | undefined {
    const index = this.pending.findIndex(
      (f) => f.path === path && (f.method === undefined || f.method === method),
    );
    return index < 0 ? undefined : this.pending.splice(index, 1)[0];
  }
}

const seedBody = z.object({
  users: z
    .array(
      z.object({
        email: z.string(),
        password: z.string(),
        username: z.string(),
        name: z.string().optional(),
        verified: z.boolean().default(true),
        staff: z.boolean().default(false),
        musicAccess: z.boolean().default(false),
      }),
    )
    .default([]),
  servers: z
    .array(
      z.object({
        name: z.string(),
        owner: z.string(),
        members: z.array(z.string()).default([]),
        inviteCode: z.string().optional(),
        textChannels: z.array(z.string()).default(["geral"]),
        voiceRooms: z.array(z.string()).default(["Sala"]),
        roles: z
          .array(
            z.object({
              name: z.string(),
              permissions: z.number().int().default(0),
              members: z.array(z.string()).default([]),
            }),
          )
          .default([]),
      }),
    )
    .default([]),
});

const faultBody = z.object({
  path: z.string().startsWith("/"),
  method: z.string().optional(),
  delayMs: z.number().int().min(0).max(60_000).default(0),
  fail: z
    .object({
      status: z.number().int().min(400).max(599).default(500),
      code: z.string().default("test_failure"),
      message: z.string().default("Falha de teste."),
    })
    .optional(),
});

const userTarget = z.object({ userId: z.string() });
const injectBody = z.object({
  userId: z.string(),
  frame: z.union([z.string(), z.record(z.string(), z.unknown())]),
});

/** Routes that exist only in test mode: they reset, seed and poke at the service from outside. */
export function addTestRoutes(router: Router, ctx: TestControlPorts, faults: Faults): void {
  router.post("/test/reset", () => {
    ctx.hub.closeAll();
    ctx.voice.clear();
    ctx.game.reset();
    faults.clear();
    clearAll(ctx.db);
    return { json: { ok: true } };
  });

  router.post("/test/seed", async (req) => {
    const body = await req.body(seedBody);
    // One hash per distinct password: a seed of thousands of people sharing one would spend minutes on it.
    const hashOf = new Map<string, Promise<string>>();
    for (const { password } of body.users)
      if (!hashOf.has(password)) hashOf.set(password, hashPassword(password));
    const hashes = await Promise.all(body.users.map((user) => hashOf.get(user.password)!));
    const idsByUsername = new Map<string, string>();
    const idOf = (username: string) => {
      const id =
        idsByUsername.get(username) ??
        ctx.db.prepare("SELECT id FROM users WHERE username = ?").pluck().get(username);
      if (typeof id !== "string")
        throw new HttpError(400, "invalid_request", `Usuário ${username} não existe.`);
      return id;
    };
    const seedServers = () =>
      body.servers.map((server) => {
        const id = newId();
        const ownerId = idOf(server.owner);
        ctx.db
          .prepare("INSERT INTO servers (id, name, owner_id, invite_code, created_at) VALUES (?, ?, ?, ?, ?)")
          .run(id, server.name, ownerId, server.inviteCode ?? newInviteCode(), Date.now());
        for (const username of [server.owner, ...server.members]) ctx.servers.addMember(id, idOf(username));
        const addChannel = ctx.db.prepare(
          "INSERT INTO channels (id, server_id, kind, name, position) VALUES (?, ?, ?, ?, ?)",
        );
        server.textChannels.forEach((name, position) => addChannel.run(newId(), id, "text", name, position));
        server.voiceRooms.forEach((name, position) => addChannel.run(newId(), id, "voice", name, position));
        server.roles.forEach((role, position) => {
          const roleId = newId();
          ctx.db
            .prepare("INSERT INTO roles (id, server_id, name, position, permissions) VALUES (?, ?, ?, ?, ?)")
            .run(roleId, id, role.name, position, role.permissions);
          for (const username of role.members) {
            ctx.db
              .prepare("INSERT INTO member_roles (server_id, user_id, role_id) VALUES (?, ?, ?)")
              .run(id, idOf(username), roleId);
          }
        });
        return id;
      });
    const seed = ctx.db.transaction(() => {
      body.users.forEach((user, i) => {
        const account = ctx.users.create({
          id: newId(),
          email: user.email.trim().toLowerCase(),
          username: user.username,
          name: user.name ?? user.username,
          passwordHash: hashes[i]!,
          emailVerified: user.verified,
          guest: false,
        });
        idsByUsername.set(user.username, account.id);
        ctx.db
          .prepare("UPDATE users SET staff = ?, music_access = ? WHERE id = ?")
          .run(user.staff ? 1 : 0, user.musicAccess ? 1 : 0, account.id);
      });
      return seedServers();
    });
    let serverIds: string[];
    try {
      serverIds = seed();
    } catch (error) {
      if (error instanceof Error && "code" in error && String(error.code).startsWith("SQLITE_CONSTRAINT")) {
        throw new HttpError(409, "conflict", "Já existe um registro com esses dados.");
      }
      throw error;
    }
    return {
      json: {
        users: body.users.map((user) => ({
          id: idsByUsername.get(user.username)!,
          username: user.username,
          email: user.email,
        })),
        servers: serverIds.map((id) => ctx.servers.record(id)),
      },
    };
  });

  router.get("/test/support-logs", () => ({ json: { logs: ctx.supportLogs.list() } }));

  router.get("/test/outbox", (req) => ({
    json: {
      mails: ctx.outbox.list(req.url.searchParams.get("to") ?? undefined),
    },
  }));

  router.get("/test/voice", () => ({
    json: { states: ctx.voice.entries().map(([userId, seat]) => stateOf(userId, seat)) },
  }));

  router.post("/test/inject", async (req) => {
    const { userId, frame } = await req.body(injectBody);
    const sent = ctx.hub.sendRawToUser(userId, typeof frame === "string" ? frame : JSON.stringify(frame));
    if (sent === 0) throw notFound("Esse usuário não tem conexão aberta.");
    return { json: { sockets: sent } };
  });

  router.post("/test/drop", async (req) => {
    const { userId } = await req.body(userTarget);
    return {
      json: { sockets: ctx.hub.closeUser(userId, 1012, "dropped by test") },
    };
  });

  router.post("/test/fault", async (req) => {
    const fault = await req.body(faultBody);
    faults.add({ ...fault, method: fault.method?.toUpperCase() });
    return { json: { ok: true } };
  });
}
