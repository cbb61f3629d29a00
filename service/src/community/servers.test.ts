import { describe, expect, it, vi } from "vitest";
import { Bootstrap, InvitePreview, Permission, Profile, Server, User } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

describe("servers", () => {
  it("are created, joined, left and deleted, each change reaching exactly the people it concerns", async () => {
    const { ana, beto, caio } = env.service.quickUsers("ana", "beto", "caio");
    const aPhone = await env.connect(ana.token, "celular");
    const b = await env.connect(beto.token);
    const c = await env.connect(caio.token);

    const created = await env.service.expectRecord(Server, "POST", "/servers", {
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
        await env.service.request("GET", `/invites/${encodeURIComponent(created.inviteCode)}/preview`, {
          token: beto.token,
        })
      ).json,
    );
    expect(preview).toEqual({ id: created.id, name: "Turma", memberCount: 1 });

    for (const [user, socket] of [
      [beto, b],
      [caio, c],
    ] as const) {
      const joined = await env.service.expectRecord(Server, "POST", "/servers/join", {
        token: user.token,
        body: { inviteCode: created.inviteCode },
      });
      expect(await socket.next("server:created")).toEqual({ server: joined });
      const news = await aPhone.next("server:member_joined");
      expect(news).toMatchObject({
        serverId: created.id,
        member: { id: user.userId, roleIds: [], voiceMuted: false },
      });
      // Nothing about anyone's devices changed, yet each side now sees the other online.
      expect(await aPhone.next("presence:update", (d) => d.userId === user.userId)).toEqual({
        userId: user.userId,
        status: "online",
      });
      expect(await socket.next("presence:update", (d) => d.userId === ana.userId)).toEqual({
        userId: ana.userId,
        status: "online",
      });
    }
    expect(await b.next("presence:update", (d) => d.userId === caio.userId)).toEqual({
      userId: caio.userId,
      status: "online",
    });
    expect(await c.next("presence:update", (d) => d.userId === beto.userId)).toEqual({
      userId: beto.userId,
      status: "online",
    });
    // Joining again changes nothing and tells nobody.
    await env.service.expectRecord(Server, "POST", "/servers/join", {
      token: beto.token,
      body: { inviteCode: created.inviteCode },
    });
    const wrong = await env.service.request("POST", "/servers/join", {
      token: beto.token,
      body: { inviteCode: "nada" },
    });
    expect(wrong.json).toEqual({ error: { code: "invalid_invite", message: "Esse convite não vale mais." } });

    const ownerLeaves = await env.service.request("POST", `/servers/${created.id}/leave`, {
      token: ana.token,
      body: {},
    });
    expect(TestService.codeOf(ownerLeaves)).toBe("owner_cannot_leave");
    expect(
      (await env.service.request("POST", `/servers/${created.id}/leave`, { token: caio.token, body: {} }))
        .status,
    ).toBe(204);
    expect(await c.next("server:deleted")).toEqual({ serverId: created.id });
    const after = await b.next("server:updated");
    expect(after.server.members.map((m) => m.name)).toEqual(["ana", "beto"]);

    expect(
      (await env.service.request("DELETE", `/servers/${created.id}`, { token: beto.token })).status,
    ).toBe(403);
    expect((await env.service.request("DELETE", `/servers/${created.id}`, { token: ana.token })).status).toBe(
      204,
    );
    expect(await b.next("server:deleted")).toEqual({ serverId: created.id });
    expect(await aPhone.next("server:deleted")).toEqual({ serverId: created.id });
    expect(await c.untakenTypes()).toEqual([]);
    expect(
      (
        await env.service.request("GET", `/channels/${created.textChannels[0]!.id}/messages`, {
          token: ana.token,
        })
      ).status,
    ).toBe(404);
  });

  it("lets only holders of the server permission rename, protect and renew the invite", async () => {
    const { ana, beto, caio } = env.service.quickUsers("ana", "beto", "caio");
    const server = await env.service.seedServerRecord({
      owner: "ana",
      members: ["beto", "caio"],
      roles: [{ name: "Gerência", permissions: Permission.MANAGE_SERVER, members: ["caio"] }],
    });
    expect(
      (
        await env.service.request("PATCH", `/servers/${server.id}`, {
          token: beto.token,
          body: { name: "x" },
        })
      ).status,
    ).toBe(403);
    const renamed = await env.service.expectRecord(Server, "PATCH", `/servers/${server.id}`, {
      token: caio.token,
      body: { name: "Galera", captureProtected: true },
    });
    expect([renamed.name, renamed.captureProtected]).toEqual(["Galera", true]);
    const renewed = await env.service.expectRecord(
      Server,
      "POST",
      `/servers/${server.id}/invite/regenerate`,
      {
        token: caio.token,
        body: {},
      },
    );
    expect(renewed.inviteCode).not.toBe(server.inviteCode);
    const old = await env.service.request("GET", `/invites/${server.inviteCode}/preview`, {
      token: ana.token,
    });
    expect(old.status).toBe(404);
    expect(
      (
        await env.service.request("POST", `/servers/${server.id}/invite/regenerate`, {
          token: beto.token,
          body: {},
        })
      ).status,
    ).toBe(403);
  });

  it("keeps each user's own order of their servers", async () => {
    const { ana } = env.service.quickUsers("ana");
    const ids: string[] = [];
    for (const name of ["Um", "Dois", "Três"])
      ids.push(
        (await env.service.expectRecord(Server, "POST", "/servers", { token: ana.token, body: { name } })).id,
      );
    const order = await env.service.request("PUT", "/me/server-order", {
      token: ana.token,
      body: { serverIds: [ids[2], ids[0]] },
    });
    expect(order.status).toBe(204);
    const bootstrap = await env.service.expectRecord(Bootstrap, "GET", "/bootstrap", { token: ana.token });
    expect(bootstrap.servers.map((s) => s.name)).toEqual(["Três", "Um", "Dois"]);
  });
});

describe("account and profile", () => {
  it("lets the user name change once every 7 days, the name of the sign-up not counting", async () => {
    const { ana } = env.service.quickUsers("ana");
    const rename = (username: string) =>
      env.service.request("PATCH", "/me", { token: ana.token, body: { username } });
    const start = Date.now();
    const clock = vi.spyOn(Date, "now").mockReturnValue(start);
    try {
      expect((await rename("ana.lu")).json).toMatchObject({ username: "ana.lu" });
      // Sending the current name again changes nothing and is no change.
      expect((await rename("ana.lu")).status).toBe(200);
      clock.mockReturnValue(start + 2 * 24 * 3600 * 1000);
      const early = await rename("ana.b");
      expect([early.status, early.json]).toEqual([
        429,
        {
          error: {
            code: "USERNAME_CHANGE_TOO_SOON",
            message: "Você já trocou o nome de usuário nos últimos 7 dias. Dá pra trocar de novo em 5 dias.",
          },
        },
      ]);
      clock.mockReturnValue(start + 7 * 24 * 3600 * 1000 - 60_000);
      expect(TestService.codeOf(await rename("ana.b"))).toBe("USERNAME_CHANGE_TOO_SOON");
      expect(((await rename("ana.b")).json as { error: { message: string } }).error.message).toContain(
        "em 1 dia.",
      );
      clock.mockReturnValue(start + 7 * 24 * 3600 * 1000);
      expect((await rename("ana.b")).json).toMatchObject({ username: "ana.b" });
    } finally {
      clock.mockRestore();
    }
  });

  it("renames the user for every server they are in, and keeps what the profile card shows", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    await env.service.seedServerRecord({ owner: "ana", members: ["beto"] });
    const b = await env.connect(beto.token);
    const me = await env.service.expectRecord(User, "PATCH", "/me", {
      token: ana.token,
      body: { displayName: "  Ana Lu  " },
    });
    expect(me).toMatchObject({ name: "Ana Lu", username: "ana" });
    expect((await b.next("server:updated")).server.members[0]!.name).toBe("Ana Lu");
    const taken = await env.service.request("PATCH", "/me", { token: ana.token, body: { username: "beto" } });
    expect(TestService.codeOf(taken)).toBe("USERNAME_TAKEN");
    const invalid = await env.service.request("PATCH", "/me", {
      token: ana.token,
      body: { displayName: "a<b" },
    });
    expect(invalid.json).toEqual({
      error: { code: "INVALID_NAME", message: "O nome não pode ter os sinais < nem >." },
    });

    const profile = await env.service.expectRecord(Profile, "PATCH", "/me/profile", {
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
    const cleared = await env.service.expectRecord(Profile, "PATCH", "/me/profile", {
      token: ana.token,
      body: { bio: null },
    });
    expect([cleared.bio, cleared.decoration]).toEqual([null, "gato"]);
    const long = await env.service.request("PATCH", "/me/profile", {
      token: ana.token,
      body: { bio: "x".repeat(191) },
    });
    expect(long.status).toBe(400);
    expect((await env.service.request("GET", "/users/nada/profile", { token: beto.token })).status).toBe(404);
  });
});
