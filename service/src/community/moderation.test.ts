import { describe, expect, it } from "vitest";
import { BanList, BOT_USER_ID, Permission, Server } from "../schemas.ts";
import { TestService, type TestSocket } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

/**
 * Ana owns the server. Mod holds voice moderation at the top of the hierarchy, Kick may kick and ban one step below,
 * Beto holds a plain role below both, Caio holds no role.
 */
async function crew() {
  const users = env.service.quickUsers("ana", "mod", "kick", "beto", "caio");
  const server = await env.service.seedServerRecord({
    owner: "ana",
    members: ["mod", "kick", "beto", "caio"],
    voiceRooms: ["Sala", "Outra"],
    roles: [
      { name: "Mod", permissions: Permission.MODERATE, members: ["mod"] },
      { name: "Kick", permissions: Permission.KICK_BAN, members: ["kick"] },
      { name: "Membro", permissions: 0, members: ["beto"] },
    ],
  });
  return { ...users, server, sala: server.voiceRooms[0]!.id, outra: server.voiceRooms[1]!.id };
}

describe("moderation", () => {
  it("lets each action through only for the permission it needs and, but for a move, only on those ranked below", async () => {
    const { ana, mod, kick, beto, caio, server, sala, outra } = await crew();
    // Everyone is in a room, so room-bound actions are refused only for who asks.
    const seated: TestSocket[] = [];
    for (const user of [ana, mod, kick, beto, caio]) {
      const socket = await env.connect(user.token);
      seated.push(socket);
      socket.sendFrame({ t: "voice:join", d: { roomId: sala } });
      await socket.sync();
    }
    const act = async (actor: { token: string }, target: string, action: string, roomId?: string) =>
      TestService.codeOf(
        await env.service.request("POST", `/servers/${server.id}/moderation`, {
          token: actor.token,
          body: roomId ? { targetId: target, action, roomId } : { targetId: target, action },
        }),
      );
    const cases: [string, { token: string }, string, string, string][] = [
      ["a moderator mutes a plain member", mod, beto.userId, "mute", "ok"],
      ["and unmutes them", mod, beto.userId, "unmute", "ok"],
      ["a moderator mutes one ranked just below", mod, kick.userId, "mute", "ok"],
      ["nobody mutes the owner", mod, ana.userId, "mute", "forbidden"],
      ["nobody acts on themselves", mod, mod.userId, "mute", "forbidden"],
      ["nobody acts on the bot", ana, BOT_USER_ID, "mute", "forbidden"],
      ["kicking rights do not mute", kick, beto.userId, "mute", "forbidden"],
      ["a member without roles mutes nobody", caio, beto.userId, "mute", "forbidden"],
      ["moving compares no ranks", mod, ana.userId, "move", "ok"],
      ["moving still needs the permission", beto, caio.userId, "move", "forbidden"],
      ["moving needs a room of this server", mod, beto.userId, "move", "not_found"],
      ["a moderator does not kick", mod, beto.userId, "kick", "forbidden"],
      ["kicking one ranked above is refused", kick, mod.userId, "kick", "forbidden"],
      ["the owner mutes a moderator", ana, mod.userId, "mute", "ok"],
      ["promotions are no action here", ana, beto.userId, "promote", "unsupported_action"],
    ];
    for (const [what, actor, target, action, code] of cases) {
      const roomId = action === "move" && what !== "moving needs a room of this server" ? outra : undefined;
      expect(await act(actor, target, action, roomId), what).toBe(code);
    }
    // The last record every member got shows the owner's mute of the moderator.
    const a = seated[0]!;
    await a.sync();
    const final = a.frames.filter((f) => f.t === "server:updated").at(-1);
    expect(
      final?.t === "server:updated" && final.d.server.members.find((m) => m.id === mod.userId)?.voiceMuted,
    ).toBe(true);
  });

  it("tells the target what was done, and puts a disconnected member out of the room for everyone", async () => {
    const { mod, beto, server, sala, outra } = await crew();
    const b = await env.connect(beto.token);
    const m = await env.connect(mod.token);
    b.sendFrame({ t: "voice:join", d: { roomId: sala } });
    expect(await m.next("voice:state", (d) => d.userId === beto.userId)).toMatchObject({ roomId: sala });

    const moderate = (body: Record<string, unknown>) =>
      env.service.request("POST", `/servers/${server.id}/moderation`, { token: mod.token, body });
    expect((await moderate({ targetId: beto.userId, action: "move", roomId: outra })).status).toBe(204);
    expect(await b.next("moderation")).toEqual({
      serverId: server.id,
      action: "move",
      roomId: outra,
      byName: "mod",
    });
    expect((await moderate({ targetId: beto.userId, action: "mute" })).status).toBe(204);
    expect(await b.next("moderation")).toEqual({ serverId: server.id, action: "mute", byName: "mod" });
    expect((await moderate({ targetId: beto.userId, action: "disconnect" })).status).toBe(204);
    expect(await b.next("moderation")).toEqual({ serverId: server.id, action: "disconnect", byName: "mod" });
    expect(await m.next("voice:state", (d) => d.userId === beto.userId)).toMatchObject({ roomId: null });

    const notInRoom = await moderate({ targetId: beto.userId, action: "disconnect" });
    expect(notInRoom.json).toEqual({
      error: { code: "not_in_room", message: "Essa pessoa não está numa sala deste servidor." },
    });
  });

  it("bans: the target is put out as by a kick, cannot come back with the invite until unbanned", async () => {
    const { ana, kick, beto, caio, server, sala } = await crew();
    const c = await env.connect(caio.token);
    const b = await env.connect(beto.token);
    c.sendFrame({ t: "voice:join", d: { roomId: sala } });
    await b.next("voice:state", (d) => d.userId === caio.userId);

    expect(
      (
        await env.service.request("POST", `/servers/${server.id}/moderation`, {
          token: kick.token,
          body: { targetId: caio.userId, action: "ban" },
        })
      ).status,
    ).toBe(204);
    expect(await c.next("moderation")).toEqual({ serverId: server.id, action: "kick", byName: "kick" });
    expect(await b.next("voice:state", (d) => d.userId === caio.userId)).toMatchObject({ roomId: null });
    const seen = await b.next("server:updated");
    expect(seen.server.members.map((mm) => mm.id)).not.toContain(caio.userId);

    const join = () =>
      env.service.request("POST", "/servers/join", {
        token: caio.token,
        body: { inviteCode: server.inviteCode },
      });
    expect((await join()).json).toEqual({
      error: { code: "banned", message: "Você foi banido deste servidor." },
    });
    const bans = await env.service.expectRecord(BanList, "GET", `/servers/${server.id}/bans`, {
      token: kick.token,
    });
    expect(bans.bans.map((ban) => ban.user.id)).toEqual([caio.userId]);
    expect(
      (await env.service.request("GET", `/servers/${server.id}/bans`, { token: beto.token })).status,
    ).toBe(403);
    expect(
      (
        await env.service.request("DELETE", `/servers/${server.id}/bans/${caio.userId}`, {
          token: beto.token,
        })
      ).status,
    ).toBe(403);
    expect(
      (await env.service.request("DELETE", `/servers/${server.id}/bans/${caio.userId}`, { token: ana.token }))
        .status,
    ).toBe(204);
    const back = Server.parse((await join()).json);
    expect(back.members.map((mm) => mm.id)).toContain(caio.userId);
    expect(await c.next("server:created")).toEqual({ server: back });
  });
});

describe("roles", () => {
  it("let a role manager change only roles below them, and never the administrator bit without holding it", async () => {
    const { ana, gere, beto } = env.service.quickUsers("ana", "gere", "beto");
    const server = await env.service.seedServerRecord({
      owner: "ana",
      members: ["gere", "beto"],
      roles: [
        { name: "Topo", permissions: 0, members: [] },
        { name: "Gerente", permissions: Permission.MANAGE_ROLES, members: ["gere"] },
        { name: "Abaixo", permissions: 0, members: [] },
        { name: "Chefia", permissions: Permission.ADMIN, members: [] },
      ],
    });
    const role = (name: string) => server.roles.find((r) => r.name === name)!.id;
    const as = (token: string, method: string, path: string, body?: unknown) =>
      env.service.request(method, path, { token, body }).then((reply) => TestService.codeOf(reply));
    const cases: [string, Promise<string>, string][] = [
      ["edit a role below", as(gere.token, "PATCH", `/roles/${role("Abaixo")}`, { color: "#AABBCC" }), "ok"],
      [
        "edit their own role",
        as(gere.token, "PATCH", `/roles/${role("Gerente")}`, { name: "x" }),
        "forbidden",
      ],
      ["edit a role above", as(gere.token, "PATCH", `/roles/${role("Topo")}`, { hoist: true }), "forbidden"],
      [
        "give the administrator bit",
        as(gere.token, "PATCH", `/roles/${role("Abaixo")}`, { permissions: 32 }),
        "permission_not_held",
      ],
      [
        "create an administrator role",
        as(gere.token, "POST", `/servers/${server.id}/roles`, { name: "a", permissions: 32 }),
        "permission_not_held",
      ],
      [
        "move a role up into their own",
        as(gere.token, "POST", `/roles/${role("Abaixo")}/move`, { direction: "up" }),
        "forbidden",
      ],
      [
        "assign a role below",
        as(gere.token, "PUT", `/servers/${server.id}/members/${beto.userId}/roles`, {
          roleIds: [role("Abaixo")],
        }),
        "ok",
      ],
      [
        "assign their own rank",
        as(gere.token, "PUT", `/servers/${server.id}/members/${beto.userId}/roles`, {
          roleIds: [role("Abaixo"), role("Gerente")],
        }),
        "forbidden",
      ],
      [
        "assign an administrator role",
        as(gere.token, "PUT", `/servers/${server.id}/members/${beto.userId}/roles`, {
          roleIds: [role("Abaixo"), role("Chefia")],
        }),
        "permission_not_held",
      ],
      [
        "delete an administrator role",
        as(gere.token, "DELETE", `/roles/${role("Chefia")}`),
        "permission_not_held",
      ],
      [
        "a member without the permission",
        as(beto.token, "POST", `/servers/${server.id}/roles`, { name: "b" }),
        "forbidden",
      ],
    ];
    for (const [what, pending, code] of cases) expect(await pending, what).toBe(code);

    // The owner reorders anything; positions stay 0…n-1.
    const moved = await env.service.expectRecord(Server, "POST", `/roles/${role("Chefia")}/move`, {
      token: ana.token,
      body: { direction: "up" },
    });
    const order = [...moved.roles].sort((a, b) => a.position - b.position);
    expect(order.map((r) => [r.name, r.position])).toEqual([
      ["Topo", 0],
      ["Gerente", 1],
      ["Chefia", 2],
      ["Abaixo", 3],
    ]);
    expect(order[3]!.color).toBe("#AABBCC");
    expect(moved.members.find((m) => m.id === beto.userId)?.roleIds).toEqual([role("Abaixo")]);
    const created = await env.service.expectRecord(Server, "POST", `/servers/${server.id}/roles`, {
      token: ana.token,
      body: { name: "novo cargo", color: null, permissions: 0, hoist: false },
    });
    expect(created.roles.find((r) => r.name === "novo cargo")?.position).toBe(4);
  });

  it("let nobody but the owner and administrators create, change, give or take a role with a permission they lack", async () => {
    const { ana, gere, chefe, alvo } = env.service.quickUsers("ana", "gere", "chefe", "alvo");
    const server = await env.service.seedServerRecord({
      owner: "ana",
      members: ["gere", "chefe", "alvo"],
      roles: [
        { name: "Chefe", permissions: Permission.ADMIN, members: ["chefe"] },
        {
          name: "Gerente",
          permissions: Permission.MANAGE_ROLES | Permission.MODERATE,
          members: ["gere"],
        },
        { name: "Expulsa", permissions: Permission.KICK_BAN, members: ["alvo"] },
        { name: "Voz", permissions: Permission.MODERATE, members: [] },
      ],
    });
    const role = (name: string) => server.roles.find((r) => r.name === name)!.id;
    const as = async (token: string, method: string, path: string, body?: unknown) => {
      const reply = await env.service.request(method, path, { token, body });
      return TestService.codeOf(reply);
    };
    const mine = Permission.MANAGE_ROLES | Permission.MODERATE;
    const cases: [string, string, string, string, unknown, string][] = [
      // The way in that was found: a stronger role below, given to oneself.
      [
        "create a role with more",
        gere.token,
        "POST",
        `/servers/${server.id}/roles`,
        { name: "mais", permissions: Permission.KICK_BAN | Permission.MANAGE_SERVER },
        "permission_not_held",
      ],
      [
        "create a role with what they hold",
        gere.token,
        "POST",
        `/servers/${server.id}/roles`,
        { name: "igual", permissions: mine },
        "ok",
      ],
      [
        "add a permission to a role below",
        gere.token,
        "PATCH",
        `/roles/${role("Voz")}`,
        { permissions: Permission.MODERATE | Permission.KICK_BAN },
        "permission_not_held",
      ],
      [
        "rename a role below that grants more",
        gere.token,
        "PATCH",
        `/roles/${role("Expulsa")}`,
        { name: "outro" },
        "permission_not_held",
      ],
      [
        "take a stronger role away",
        gere.token,
        "PUT",
        `/servers/${server.id}/members/${alvo.userId}/roles`,
        { roleIds: [] },
        "permission_not_held",
      ],
      [
        "give themselves a stronger role",
        gere.token,
        "PUT",
        `/servers/${server.id}/members/${gere.userId}/roles`,
        { roleIds: [role("Gerente"), role("Expulsa")] },
        "permission_not_held",
      ],
      [
        "give someone a role they hold beside a stronger one",
        gere.token,
        "PUT",
        `/servers/${server.id}/members/${alvo.userId}/roles`,
        { roleIds: [role("Expulsa"), role("Voz")] },
        "ok",
      ],
      [
        "delete a stronger role",
        gere.token,
        "DELETE",
        `/roles/${role("Expulsa")}`,
        undefined,
        "permission_not_held",
      ],
      [
        "an administrator grants anything",
        chefe.token,
        "POST",
        `/servers/${server.id}/roles`,
        { name: "tudo", permissions: 63 },
        "ok",
      ],
      [
        "and so does the owner",
        ana.token,
        "PATCH",
        `/roles/${role("Voz")}`,
        { permissions: Permission.KICK_BAN },
        "ok",
      ],
    ];
    for (const [what, token, method, path, body, code] of cases)
      expect(await as(token, method, path, body), what).toBe(code);

    const refused = await env.service.request("POST", `/servers/${server.id}/roles`, {
      token: gere.token,
      body: { name: "mais", permissions: Permission.KICK_BAN },
    });
    expect(refused.status).toBe(403);
    expect(refused.json).toEqual({
      error: {
        code: "permission_not_held",
        message: "Você só pode criar, editar ou dar cargos com permissões que você também tem.",
      },
    });
  });
});
