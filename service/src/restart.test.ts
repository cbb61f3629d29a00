import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import { MessagesPage } from "./schemas.ts";
import { TestService } from "./testing/harness.ts";

const dirs: string[] = [];
afterEach(() => {
  for (const dir of dirs.splice(0)) rmSync(dir, { recursive: true, force: true });
});

it("keeps accounts, sessions, servers, messages and counts across a restart", async () => {
  const dir = mkdtempSync(join(tmpdir(), "murvela-service-"));
  dirs.push(dir);
  const options = {
    databasePath: join(dir, "murvela.sqlite"),
    outboxFolder: join(dir, "outbox"),
  };

  let service = await TestService.start(options);
  const ana = await service.register("ana");
  const beto = await service.register("beto");
  const { channelId } = await service.seedServer("ana", ["beto"]);
  const a = await service.connect(ana.token);
  a.sendFrame({
    t: "message:send",
    d: { channelId, content: "antes de reiniciar", nonce: "n-1" },
  });
  await a.next("message:new");
  await service.close();

  // The development outbox is a folder of text files, one per mail.
  const mails = readdirSync(options.outboxFolder);
  expect(mails).toHaveLength(2);
  expect(readFileSync(join(options.outboxFolder, mails[0]!), "utf8")).toContain(
    "/api/auth/verify-email?token=",
  );

  service = await TestService.start(options);
  try {
    const page = await service.request("GET", `/channels/${channelId}/messages`, { token: beto.token });
    expect(MessagesPage.parse(page.json).messages.map((m) => m.content)).toEqual(["antes de reiniciar"]);
    const b = await service.connect(beto.token);
    const ready = b.frames.find((f) => f.t === "ready");
    expect(ready?.t === "ready" && ready.d.unread).toEqual({ [channelId]: 1 });
    await service.signIn(ana.email, "senha-boa-123");
  } finally {
    await service.close();
  }
});
