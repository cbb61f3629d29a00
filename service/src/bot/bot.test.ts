import { describe, expect, it } from "vitest";
import { Access, BOT_USER_ID, Bootstrap } from "../schemas.ts";
import { serviceForEachTest } from "../testing/per-test.ts";
import { helpText } from "./bot.ts";

const env = serviceForEachTest({ staff: ["Chefe@Exemplo.com.br"] });

const seed = (users: { username: string; staff?: boolean }[]) =>
  env.service.request("POST", "/test/seed", {
    body: {
      users: users.map((u) => ({ email: `${u.username}@exemplo.com.br`, password: "senha-boa-123", ...u })),
    },
  });

async function signedIn(username: string) {
  const { token } = await env.service.signIn(`${username}@exemplo.com.br`, "senha-boa-123");
  const boot = await env.service.expectRecord(Bootstrap, "GET", "/bootstrap", { token });
  const access = await env.service.expectRecord(Access, "GET", "/me/access", { token });
  const botDm = boot.dms.find((d) => d.other.id === BOT_USER_ID);
  return { token, userId: boot.user.id, access, botDm, socket: await env.connect(token) };
}

const say = (socket: Awaited<ReturnType<typeof signedIn>>["socket"], channelId: string, content: string) =>
  socket.sendFrame({ t: "message:send", d: { channelId, content, nonce: content } });

describe("the bot", () => {
  it("has a conversation with each of the staff, and answers their commands there only", async () => {
    expect((await seed([{ username: "ana", staff: true }, { username: "beto" }, { username: "chefe" }])).status).toBe(
      200,
    );
    const ana = await signedIn("ana");
    const beto = await signedIn("beto");
    // Staff come from the store or, by username or e-mail in any case, from the service's settings.
    expect([ana.access.admin, beto.access.admin, (await signedIn("chefe")).access.admin]).toEqual([
      true,
      false,
      true,
    ]);
    expect(beto.botDm).toBeUndefined();
    expect(ana.botDm!.other).toEqual({ id: BOT_USER_ID, name: "Murvela", username: null, image: "/logo.svg" });

    say(ana.socket, ana.botDm!.id, "/ajuda");
    const help = await ana.socket.next("message:new", (d) => d.message.authorId === BOT_USER_ID);
    expect(help.message).toMatchObject({ channelId: ana.botDm!.id, authorName: "Murvela", content: helpText() });
    expect(help.message.content.split("\n")).toContain("/banir <id|nome> [motivo] — Bane da Murvela inteira (derruba na hora)");
    say(ana.socket, ana.botDm!.id, "/status");
    expect((await ana.socket.next("message:new", (d) => d.message.authorId === BOT_USER_ID)).message.content).toBe(
      "/status não funciona neste serviço local.",
    );

    // Someone else's commands, and plain chat, get no answer.
    const betoDm = await env.service.request("POST", "/dms", { token: beto.token, body: { userId: BOT_USER_ID } });
    say(beto.socket, (betoDm.json as { id: string }).id, "/ajuda");
    say(ana.socket, ana.botDm!.id, "miau 🐾");
    await beto.socket.sync();
    await ana.socket.sync();
    const fromBot = (s: typeof ana.socket) =>
      s.frames.filter((f) => f.t === "message:new" && f.d.message.authorId === BOT_USER_ID).length;
    expect([fromBot(ana.socket), fromBot(beto.socket)]).toEqual([2, 0]);
  });

  it("lets staff give and take music access, which the person learns at once and on the next ready", async () => {
    await seed([{ username: "ana", staff: true }, { username: "beto" }]);
    const ana = await signedIn("ana");
    const beto = await signedIn("beto");
    const answer = async (content: string) => {
      say(ana.socket, ana.botDm!.id, content);
      return (await ana.socket.next("message:new", (d) => d.message.authorId === BOT_USER_ID)).message.content;
    };
    expect(await answer("/dj @Beto")).toBe("beto pode comandar a música agora.");
    expect(await beto.socket.next("music:access")).toEqual({ allowed: true });
    expect(await answer("/djs")).toBe("Podem comandar a música: beto.");
    const again = await env.connect(beto.token);
    const ready = again.frames.find((f) => f.t === "ready");
    expect(ready?.t === "ready" && ready.d.musicAccess).toBe(true);
    expect(await answer(`/tirardj ${beto.userId}`)).toBe("beto não comanda mais a música.");
    expect(await beto.socket.next("music:access")).toEqual({ allowed: false });
    expect(await answer("/dj ninguem")).toBe("Não achei ninguém com esse id ou nome. Use /dj <id|nome>.");
    expect(await answer(`/dj ${BOT_USER_ID}`)).toBe("Não achei ninguém com esse id ou nome. Use /dj <id|nome>.");
  });

  it("is there again after a test reset", async () => {
    await env.service.request("POST", "/test/reset");
    await seed([{ username: "ana", staff: true }]);
    const ana = await signedIn("ana");
    expect(ana.botDm!.other.name).toBe("Murvela");
  });
});
