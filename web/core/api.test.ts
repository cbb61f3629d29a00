import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./api-error.ts";
import { apiFetch } from "./api-fetch.ts";
import { api, mediaProxyUrl } from "./api.ts";
import { API_BASE } from "./config.ts";
import { TOKEN_KEY, tokenStore } from "./token-store.ts";
import { ignoreFailure } from "./failures.ts";

interface Sent {
  url: string;
  method: string;
  headers: Headers;
  body: unknown;
}

let sent: Sent[];
let answer: () => Response | Promise<Response>;

const json = (value: unknown, init: ResponseInit = {}) =>
  new Response(JSON.stringify(value), {
    status: 200,
    ...init,
    headers: { "Content-Type": "application/json", ...init.headers },
  });

const server = {
  id: "s1",
  name: "Casa",
  ownerId: "u1",
  inviteCode: "abc",
  categories: [],
  textChannels: [],
  voiceRooms: [],
  members: [],
};

beforeEach(() => {
  localStorage.clear();
  sent = [];
  answer = () => json({});
  vi.stubGlobal("fetch", async (url: string, init: RequestInit = {}) => {
    sent.push({ url, method: init.method ?? "GET", headers: new Headers(init.headers), body: init.body });
    return answer();
  });
});

afterEach(() => vi.unstubAllGlobals());

async function failure(call: () => Promise<unknown>): Promise<ApiError> {
  const error = await call().then(
    () => null,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}

describe("apiFetch errors", () => {
  it.each([
    ["a 404 whose body is not JSON", 404, "<html>nope</html>", "http_404", "Algo deu errado."],
    ["a 400 with an error record", 400, { error: { code: "X", message: "Y" } }, "X", "Y"],
    ["a body with a top-level code only", 400, { code: "X" }, "X", "Algo deu errado."],
    [
      "a body with a top-level code and message",
      409,
      { code: "taken", message: "Já existe." },
      "taken",
      "Já existe.",
    ],
    [
      "an error record winning over the top level",
      403,
      { error: { code: "A", message: "B" }, code: "C" },
      "A",
      "B",
    ],
    ["an error record without texts", 422, { error: { code: 7 }, message: "M" }, "http_422", "M"],
    ["an empty 500", 500, "", "http_500", "Algo deu errado."],
    ["a JSON body that is no record", 502, [1, 2], "http_502", "Algo deu errado."],
  ])("%s", async (_name, status, body, code, message) => {
    answer = () => new Response(typeof body === "string" ? body : JSON.stringify(body), { status });
    const error = await failure(() => apiFetch("/x"));
    expect({ status: error.status, code: error.code, message: error.message }).toEqual({
      status,
      code,
      message,
    });
  });

  it("turns a request that cannot be made into a network error", async () => {
    answer = () => Promise.reject(new TypeError("Failed to fetch"));
    const error = await failure(() => apiFetch("/x"));
    expect({ status: error.status, code: error.code, message: error.message }).toEqual({
      status: 0,
      code: "network",
      message: "Servidor fora do ar. Tente de novo.",
    });
  });
});

describe("apiFetch headers", () => {
  it("sends no Authorization without a token, and the bearer token when there is one", async () => {
    await apiFetch("/x");
    expect(sent[0].headers.has("Authorization")).toBe(false);
    tokenStore.set("tok");
    await apiFetch("/x");
    expect(sent[1].headers.get("Authorization")).toBe("Bearer tok");
  });

  it("marks a body as JSON unless the caller named its type", async () => {
    await apiFetch("/x", { method: "POST", body: "{}" });
    await apiFetch("/x");
    await api.sendLogs("linha");
    expect(sent.map((s) => s.headers.get("Content-Type"))).toEqual(["application/json", null, "text/plain"]);
  });

  it("sends an attachment's own type, or octet-stream, and its encoded name", async () => {
    answer = () => json({ url: "https://cdn.test/a" });
    expect(await api.uploadAttachment("c1", new Blob(["x"]), "relatório final.pdf")).toBe(
      "https://cdn.test/a",
    );
    await api.uploadAttachment("c1", new Blob(["x"], { type: "image/png" }));
    expect(sent[0].headers.get("Content-Type")).toBe("application/octet-stream");
    expect(sent[0].headers.get("x-file-name")).toBe("relat%C3%B3rio%20final.pdf");
    expect(sent[1].headers.get("Content-Type")).toBe("image/png");
    expect(sent[1].headers.has("x-file-name")).toBe(false);
  });

  it("sends other uploads with the file's own type", async () => {
    answer = () => json({ image: "https://cdn.test/me.webp" });
    expect(await api.uploadAvatar(new Blob(["x"], { type: "image/webp" }))).toBe("https://cdn.test/me.webp");
    expect(sent[0].headers.get("Content-Type")).toBe("image/webp");
  });
});

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, string, string, unknown]>([
    ["createServer", () => api.createServer("Casa"), "POST", "/servers", { name: "Casa" }],
    ["renameServer", () => api.renameServer("s1", "Lar"), "PATCH", "/servers/s1", { name: "Lar" }],
    ["regenerateInvite", () => api.regenerateInvite("s1"), "POST", "/servers/s1/invite/regenerate", {}],
    [
      "setMemberRoles",
      () => api.setMemberRoles("s1", "u2", ["r"]),
      "PUT",
      "/servers/s1/members/u2/roles",
      { roleIds: ["r"] },
    ],
    [
      "createChannel",
      () => api.createChannel("s1", { kind: "text", name: "geral", categoryId: null }),
      "POST",
      "/servers/s1/channels",
      { kind: "text", name: "geral", categoryId: null },
    ],
    [
      "placeChannel",
      () => api.placeChannel("t1", { kind: "voice", categoryId: "k", index: 2 }),
      "PATCH",
      "/channels/t1/place",
      { kind: "voice", categoryId: "k", index: 2 },
    ],
    ["deleteChannel", () => api.deleteChannel("t1", "voice"), "DELETE", "/channels/t1?kind=voice", undefined],
    [
      "moderate without a room",
      () => api.moderate("s1", { targetId: "u2", action: "kick" }),
      "POST",
      "/servers/s1/moderation",
      { targetId: "u2", action: "kick" },
    ],
    [
      "moderate with a room",
      () => api.moderate("s1", { targetId: "u2", action: "move", roomId: "v2" }),
      "POST",
      "/servers/s1/moderation",
      { targetId: "u2", action: "move", roomId: "v2" },
    ],
    [
      "changePassword",
      () => api.changePassword("a", "b"),
      "POST",
      "/api/auth/change-password",
      { currentPassword: "a", newPassword: "b", revokeOtherSessions: false },
    ],
    ["getMessages", () => api.getMessages("c1"), "GET", "/channels/c1/messages?limit=50", undefined],
    [
      "getMessages before",
      () => api.getMessages("c1", { limit: 20, before: "m 9" }),
      "GET",
      "/channels/c1/messages?limit=20&before=m+9",
      undefined,
    ],
    [
      "searchGifs",
      () => api.searchGifs("gato feliz"),
      "GET",
      "/gifs/search?q=gato+feliz&limit=24",
      undefined,
    ],
    [
      "usernameAvailable",
      () => api.usernameAvailable("a&b"),
      "GET",
      "/username/available?u=a%26b",
      undefined,
    ],
    [
      "unfurl",
      () => api.unfurl("https://x.test/?a=1"),
      "GET",
      "/unfurl?url=https%3A%2F%2Fx.test%2F%3Fa%3D1",
      undefined,
    ],
    ["getInvitePreview", () => api.getInvitePreview("ab/c"), "GET", "/invites/ab%2Fc/preview", undefined],
    [
      "setServerOrder",
      () => api.setServerOrder(["s2", "s1"]),
      "PUT",
      "/me/server-order",
      { serverIds: ["s2", "s1"] },
    ],
    ["acceptFriend", () => api.acceptFriend("f1"), "POST", "/friends/f1/accept", {}],
    ["clearDoneQuests", () => api.clearDoneQuests("s1"), "DELETE", "/servers/s1/quests/done", undefined],
    ["getScreenToken", () => api.getScreenToken("v1"), "POST", "/rooms/v1/screen-token", {}],
  ])("%s", async (_name, call, method, path, body) => {
    await call().catch(ignoreFailure("the answer's shape is not what this checks"));
    expect(sent).toHaveLength(1);
    expect(sent[0].method).toBe(method);
    expect(sent[0].url).toBe(API_BASE + path);
    expect(sent[0].body === undefined ? undefined : JSON.parse(sent[0].body as string)).toEqual(body);
  });

  it("encodes ids so that none can change the path, and leaves valid ids as they are", async () => {
    answer = () => json(server);
    await api.deleteRole("../servers/s1");
    await api.unban("s1", "u?x=1#y");
    await api.renameServer("abc-123_XYZ", "x");
    expect(sent.map((s) => s.url.slice(API_BASE.length))).toEqual([
      "/roles/..%2Fservers%2Fs1",
      "/servers/s1/bans/u%3Fx%3D1%23y",
      "/servers/abc-123_XYZ",
    ]);
  });

  it("checks answers with their schema, filling defaults and dropping unknown keys", async () => {
    answer = () => json({ ...server, extra: 1 });
    expect(await api.joinServer("abc")).toEqual({ ...server, captureProtected: false, roles: [] });
    answer = () => json({ ...server, members: undefined });
    await expect(api.joinServer("abc")).rejects.toThrow();
  });

  it("reads the raw answers it is asked for", async () => {
    answer = () => json({ user: { email: "ana@x.test", id: "u1" } });
    expect(await api.getSessionEmail()).toBe("ana@x.test");
    answer = () => json({ session: null });
    expect(await api.getSessionEmail()).toBeNull();
    answer = () => json({ id: "u1", name: "Ana", username: "ana", image: "i" });
    expect(await api.updateMe({ displayName: "Ana" })).toEqual({ name: "Ana", username: "ana" });
    answer = () => new Response("ok", { status: 200 });
    expect(await api.sendLogs("x")).toEqual({});
    answer = () => json({ data: { title: "T" } });
    expect(await api.unfurl("https://x.test")).toEqual({ title: "T" });
  });

  it("builds the media proxy address", () => {
    expect(mediaProxyUrl("https://img.test/a b.png?s=1")).toBe(
      `${API_BASE}/media/proxy?u=https%3A%2F%2Fimg.test%2Fa%20b.png%3Fs%3D1`,
    );
  });
});

describe("sign-in and sign-out", () => {
  it("keeps the token a sign-in answer carries", async () => {
    answer = () => json({}, { headers: { "set-auth-token": "tok1" } });
    await api.signIn("a@x.test", "pw");
    expect(tokenStore.get()).toBe("tok1");
    expect(JSON.parse(sent[0].body as string)).toEqual({ email: "a@x.test", password: "pw" });
  });

  it("tells whether a sign-up signed the user in", async () => {
    answer = () => json({});
    expect(await api.signUp("ana", "a@x.test", "pw")).toBe(false);
    expect(tokenStore.get()).toBeNull();
    answer = () => json({}, { headers: { "set-auth-token": "tok2" } });
    expect(await api.signUp("ana", "a@x.test", "pw")).toBe(true);
    expect(tokenStore.get()).toBe("tok2");
  });

  it("clears the token even when the sign-out cannot reach the service", async () => {
    tokenStore.set("tok");
    answer = () => Promise.reject(new TypeError("Failed to fetch"));
    expect((await failure(() => api.signOut())).code).toBe("network");
    expect(tokenStore.get()).toBeNull();
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();
    expect(sent[0].headers.get("Authorization")).toBe("Bearer tok");
  });
});
