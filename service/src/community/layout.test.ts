import { describe, expect, it } from "vitest";
import { Permission, Server } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

/** Each group's names in position order, and a check that the group's positions run 0, 1, 2… */
function groups(server: Server): Record<string, string[]> {
  const out: Record<string, string[]> = {};
  const categoryName = (id: string | null) => server.categories.find((c) => c.id === id)?.name ?? "-";
  const add = (key: string, items: { name: string; position: number }[]) => {
    const sorted = [...items].sort((a, b) => a.position - b.position);
    expect(
      sorted.map((c) => c.position),
      key,
    ).toEqual(sorted.map((_, i) => i));
    if (sorted.length > 0) out[key] = sorted.map((c) => c.name);
  };
  add("categories", server.categories);
  for (const key of new Set([null, ...server.categories.map((c) => c.id)])) {
    add(
      `${categoryName(key)} text`,
      server.textChannels.filter((c) => c.categoryId === key),
    );
    add(
      `${categoryName(key)} voice`,
      server.voiceRooms.filter((c) => c.categoryId === key),
    );
  }
  return out;
}

describe("channel and category order", () => {
  it("places, moves and regroups with every touched group renumbered from 0, and tells every member", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    const seeded = await env.service.seedServerRecord({
      owner: "ana",
      members: ["beto"],
      textChannels: ["geral", "solto"],
    });
    const b = await env.connect(beto.token);
    let server = seeded;
    const call = async (method: string, path: string, body?: unknown) => {
      server = await env.service.expectRecord(Server, method, path, { token: ana.token, body });
      // The member sees exactly what the manager got back.
      expect(await b.next("server:updated")).toEqual({ server });
      return server;
    };
    const id = (name: string) =>
      [...server.textChannels, ...server.voiceRooms, ...server.categories].find((c) => c.name === name)!.id;

    await call("POST", `/servers/${server.id}/categories`, { name: "  Jogos  " });
    await call("POST", `/servers/${server.id}/categories`, { name: "Papo" });
    for (const name of ["a1", "a2", "a3"])
      await call("POST", `/servers/${server.id}/channels`, { kind: "text", name, categoryId: id("Jogos") });
    await call("POST", `/servers/${server.id}/channels`, {
      kind: "voice",
      name: "v1",
      categoryId: id("Jogos"),
    });
    expect(groups(server)).toEqual({
      categories: ["Jogos", "Papo"],
      "- text": ["geral", "solto"],
      "- voice": ["Sala"],
      "Jogos text": ["a1", "a2", "a3"],
      "Jogos voice": ["v1"],
    });

    await call("PATCH", `/channels/${id("a3")}/place`, { kind: "text", categoryId: id("Jogos"), index: 0 });
    // Beyond the end appends; the group it left closes up.
    await call("PATCH", `/channels/${id("geral")}/place`, {
      kind: "text",
      categoryId: id("Jogos"),
      index: 1000,
    });
    expect(groups(server)).toMatchObject({ "- text": ["solto"], "Jogos text": ["a3", "a1", "a2", "geral"] });

    await call("POST", `/channels/${id("a1")}/move`, { kind: "text", direction: "up" });
    await call("POST", `/channels/${id("a1")}/move`, { kind: "text", direction: "up" });
    expect(groups(server)["Jogos text"]).toEqual(["a1", "a3", "a2", "geral"]);

    await call("PATCH", `/channels/${id("a2")}/category`, { kind: "text", categoryId: id("Papo") });
    await call("PATCH", `/categories/${id("Papo")}/place`, { index: 0 });
    await call("POST", `/categories/${id("Jogos")}/move`, { direction: "up" });
    await call("PATCH", `/channels/${id("v1")}/name`, { kind: "voice", name: "Sala 2" });
    expect(groups(server)).toEqual({
      categories: ["Jogos", "Papo"],
      "- text": ["solto"],
      "- voice": ["Sala"],
      "Jogos text": ["a1", "a3", "geral"],
      "Jogos voice": ["Sala 2"],
      "Papo text": ["a2"],
    });

    // A deleted category's channels stay, after those already outside every category.
    await call("DELETE", `/categories/${id("Jogos")}`);
    await call("DELETE", `/channels/${id("a3")}?kind=text`);
    expect(groups(server)).toEqual({
      categories: ["Papo"],
      "- text": ["solto", "a1", "geral"],
      "- voice": ["Sala", "Sala 2"],
      "Papo text": ["a2"],
    });
  });

  it("refuses those without the channel permission, strangers, and targets of another server or kind", async () => {
    const { ana, beto, caio, dora } = env.service.quickUsers("ana", "beto", "caio", "dora");
    const server = await env.service.seedServerRecord({
      owner: "ana",
      members: ["beto", "caio"],
      roles: [
        { name: "Canais", permissions: Permission.MANAGE_CHANNELS, members: ["caio"] },
        { name: "Tudo", permissions: Permission.ADMIN, members: [] },
      ],
    });
    const other = await env.service.seedServerRecord({ owner: "dora", members: [] });
    const channel = server.textChannels[0]!;
    const place = (token: string, body: Record<string, unknown>, channelId = channel.id) =>
      env.service.request("PATCH", `/channels/${channelId}/place`, {
        token,
        body: { kind: "text", categoryId: null, index: 0, ...body },
      });

    const cases: [string, Promise<{ status: number; json: unknown }>, number, string][] = [
      ["a member without the permission", place(beto.token, {}), 403, "forbidden"],
      ["someone outside the server", place(dora.token, {}), 404, "not_found"],
      ["a category of another server", place(caio.token, { categoryId: "x" }), 404, "not_found"],
      ["the wrong kind", place(caio.token, { kind: "voice" }), 404, "not_found"],
      ["an index past 1000", place(caio.token, { index: 1001 }), 400, "invalid_request"],
      ["a channel of another server", place(caio.token, {}, other.textChannels[0]!.id), 404, "not_found"],
      ["a holder of the permission", place(caio.token, {}), 200, "ok"],
      ["the owner", place(ana.token, {}), 200, "ok"],
    ];
    for (const [what, pending, status, code] of cases) {
      const reply = await pending;
      expect([reply.status, TestService.codeOf(reply as never)], what).toEqual([status, code]);
    }
    const refused = await place(beto.token, {});
    expect(refused.json).toEqual({
      error: { code: "forbidden", message: "Você não tem permissão para isso." },
    });
    const create = await env.service.request("POST", `/servers/${server.id}/categories`, {
      token: beto.token,
      body: { name: "x" },
    });
    expect(create.status).toBe(403);
  });
});
