import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Bootstrap, InvitePreview, Permission, Profile, Server, User } from "../schemas.ts";
import { TestService, type TestSocket } from "../testing/harness.ts";

let service: TestService;
let sockets: TestSocket[];
beforeEach(async () => {
  service = await TestService.start();
  sockets = [];
});
afterEach(async () => {
  for (const socket of sockets) expect(socket.invalid).toEqual([]);
  await service.close();
});

async function connect(token: string, deviceId?: string): Promise<TestSocket> {
  const socket = await service.connect(token, deviceId);
  sockets.push(socket);
  return socket;
}

describe("servers", () => {
  it("are created, joined, left and deleted, each change reaching exactly the people it concerns", async () => {
    const { ana, beto, caio } = service.quickUsers("ana", "beto", "caio");
    const aPhone = await connect(ana.token, "celular");
    const b = await connect(beto.token);
    const c = await connect(caio.token);

    const created = await service.expectRecord(Server, "POST", "/servers", {
      token: ana.token,
      body: { name: " Turma " },
    });
    expect(created).toMatchObject({ name: "Turma", ownerId: ana.userId });
    expect([created.textChannels.map((t) => t.name), created.voiceRooms.map((v) => v.name)]).toEqual([
      ["geral"],
      ["Sala"],
    ]);
    expect(await aPhone.next("server:created")).toEqual({ server: created });

    const preview = InvitePreview.parse(
      (
        await service.request("GET", `/invites/${encodeURIComponent(created.inviteCode)}/preview`, {
          token: beto.token,
        })
      ).json,
    );
    expect(preview).toEqual({ id: created.id, name: "Turma", memberCount: 1 });

    for (const [user, socket] of [
      [beto, b],
      [caio, c],
    ] as const) {
      const joined = await service.expectRecord(Server, "POST", "/servers/join", {
        token: user.token,
        body: { inviteCode: created.inviteCode },
      });
      expect(await socket.next("server:created")).toEqual({ server: joined });
      const news = await aPhone.next("server:member_joined");
      expect(news).toMatchObject({
        serverId: created.id,
        member: { id: user.userId, roleIds: [], voiceMuted: false },
      });
    }
    // Joining again changes nothing and tells nobody.
    await service.expectRecord(Server, "POST", "/servers/join", {
      token: beto.token,
      body: { inviteCode: created.inviteCode },
    });
    const wrong = await service.request("POST", "/servers/join", {
      token: beto.token,
      body: { inviteCode: "nada" },
    });
    expect(wrong.json).toEqual({ error: { code: "invalid_invite", message: "Esse convite não vale mais." } });

    const ownerLeaves = await service.request("POST", `/servers/${created.id}/leave`, {
      token: ana.token,
      body: {},
    });
    expect(TestService.codeOf(ownerLeaves)).toBe("owner_cannot_leave");
    expect(
      (await service.request("POST", `/servers/${created.id}/leave`, { token: caio.token, body: {} })).status,
    ).toBe(204);
    expect(await c.next("server:deleted")).toEqual({ serverId: created.id });
    const after = await b.next("server:updated");
    expect(after.server.members.map((m) => m.name)).toEqual(["ana", "beto"]);

    expect((await service.request("DELETE", `/servers/${created.id}`, { token: beto.token })).status).toBe(
      403,
    );
    expect((await service.request("DELETE", `/servers/${created.id}`, { token: ana.token })).status).toBe(
      204,
    );
    expect(await b.next("server:deleted")).toEqual({ serverId: created.id });
    expect(await aPhone.next("server:deleted")).toEqual({ serverId: created.id });
    expect(await c.untakenTypes()).toEqual([]);
    expect(
      (
        await service.request("GET", `/channels/${created.textChannels[0]!.id}/messages`, {
          token: ana.token,
        })
      ).status,
    ).toBe(404);
  });

  it("lets only holders of the server permission rename, protect and renew the invite", async () => {
    const { ana, beto, caio } = service.quickUsers("ana", "beto", "caio");
    const server = await service.seedServerRecord({
      owner: "ana",
      members: ["beto", "caio"],
      roles: [{ name: "Gerência", permissions: Permission.MANAGE_SERVER, members: ["caio"] }],
    });
    expect(
      (await service.request("PATCH", `/servers/${server.id}`, { token: beto.token, body: { name: "x" } }))
        .status,
    ).toBe(403);
    const renamed = await service.expectRecord(Server, "PATCH", `/servers/${server.id}`, {
      token: caio.token,
      body: { name: "Galera", captureProtected: true },
    });
    expect([renamed.name, renamed.captureProtected]).toEqual(["Galera", true]);
    const renewed = await service.expectRecord(Server, "POST", `/servers/${server.id}/invite/regenerate`, {
      token: caio.token,
      body: {},
    });
    expect(renewed.inviteCode).not.toBe(server.inviteCode);
    const old = await service.request("GET", `/invites/${server.inviteCode}/preview`, { token: ana.token });
    expect(old.status).toBe(404);
    expect(
      (
        await service.request("POST", `/servers/${server.id}/invite/regenerate`, {
          token: beto.token,
          body: {},
        })
      ).status,
    ).toBe(403);
  });

  it("keeps each user's own order of their servers", async () => {
    const { ana } = service.quickUsers("ana");
    const ids: string[] = [];
    for (const name of ["Um", "Dois", "Três"])
      ids.push(
        (await service.expectRecord(Server, "POST", "/servers", { token: ana.token, body: { name } })).id,
      );
    const order = await service.request("PUT", "/me/server-order", {
      token: ana.token,
      body: { serverIds: [ids[2], ids[0]] },
    });
    expect(order.status).toBe(204);
    const bootstrap = await service.expectRecord(Bootstrap, "GET", "/bootstrap", { token: ana.token });
    expect(bootstrap.servers.map((s) => s.name)).toEqual(["Três", "Um", "Dois"]);
  });
});

describe("account and profile", () => {
  it("renames the user for every server they are in, and keeps what the profile card shows", async () => {
    const { ana, beto } = service.quickUsers("ana", "beto");
    await service.seedServerRecord({ owner: "ana", members: ["beto"] });
    const b = await connect(beto.token);
    const me = await service.expectRecord(User, "PATCH", "/me", {
      token: ana.token,
      body: { displayName: "  Ana Lu  " },
    });
    expect(me).toMatchObject({ name: "Ana Lu", username: "ana" });
    expect((await b.next("server:updated")).server.members[0]!.name).toBe("Ana Lu");
    const taken = await service.request("PATCH", "/me", { token: ana.token, body: { username: "beto" } });
    expect(TestService.codeOf(taken)).toBe("USERNAME_TAKEN");
    const invalid = await service.request("PATCH", "/me", { token: ana.token, body: { displayName: "a<b" } });
    expect(invalid.json).toEqual({
      error: { code: "INVALID_NAME", message: "O nome não pode ter os sinais < nem >." },
    });

    const profile = await service.expectRecord(Profile, "PATCH", "/me/profile", {
      token: ana.token,
      body: { bio: "  oi  ", decoration: "gato" },
    });
    expect(profile).toEqual({
      user: { id: ana.userId, name: "Ana Lu", username: "ana", image: null },
      banner: null,
      bio: "oi",
      decoration: "gato",
      badges: [],
      cardFrame: null,
    });
    const cleared = await service.expectRecord(Profile, "PATCH", "/me/profile", {
      token: ana.token,
      body: { bio: null },
    });
    expect([cleared.bio, cleared.decoration]).toEqual([null, "gato"]);
    const long = await service.request("PATCH", "/me/profile", {
      token: ana.token,
      body: { bio: "x".repeat(191) },
    });
    expect(long.status).toBe(400);
    expect((await service.request("GET", "/users/nada/profile", { token: beto.token })).status).toBe(404);
  });
});
