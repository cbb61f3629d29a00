import { mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { AvatarAnswer, Profile, Server } from "../schemas.ts";
import { TestService } from "../testing/harness.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

// The smallest PNG header is enough: the service stores bytes, it does not decode pictures.
const png = Buffer.from("89504e470d0a1a0a0000000d49484452", "hex");

const upload = (path: string, token: string, body: Buffer | string, headers: Record<string, string>) =>
  fetch(env.service.base + path, {
    method: "POST",
    headers: { authorization: `Bearer ${token}`, ...headers },
    body,
  });

describe("uploads", () => {
  it("stores a picture and serves it back to any page, so a canvas may export it", async () => {
    const { ana, beto } = env.service.quickUsers("ana", "beto");
    await env.service.seedServerRecord({ owner: "ana", members: ["beto"] });
    const b = await env.connect(beto.token);

    const reply = await upload("/me/avatar", ana.token, png, { "content-type": "image/png" });
    const { image } = AvatarAnswer.parse(await reply.json());
    expect(image).toMatch(/^http:\/\/127\.0\.0\.1:\d+\/media\/[\w-]+\/imagem\.png$/);
    const served = await fetch(image, { headers: { origin: "murvela://app" } });
    expect(served.headers.get("content-type")).toBe("image/png");
    expect(served.headers.get("access-control-allow-origin")).toBe("*");
    expect(Buffer.from(await served.arrayBuffer())).toEqual(png);
    // Everyone sharing a server with her sees the new picture.
    const seen = await b.next("server:updated");
    expect(seen.server.members.find((m) => m.id === ana.userId)?.image).toBe(image);

    const proxied = await fetch(`${env.service.base}/media/proxy?u=${encodeURIComponent(image)}`);
    expect([proxied.status, proxied.headers.get("access-control-allow-origin")]).toEqual([200, "*"]);
    // The proxy never reaches out: an outside address is simply not there.
    for (const outside of [
      "https://exemplo.com.br/gato.gif",
      image.replace("127.0.0.1", "localhost"),
      "nada",
    ]) {
      const refused = await fetch(`${env.service.base}/media/proxy?u=${encodeURIComponent(outside)}`);
      expect(refused.status, outside).toBe(404);
    }

    const banner = await upload("/me/banner", ana.token, png, { "content-type": "image/png" });
    const profile = Profile.parse(
      (await env.service.request("GET", `/users/${ana.userId}/profile`, { token: beto.token })).json,
    );
    expect(profile.banner).toBe(((await banner.json()) as { banner: string }).banner);
  });

  it("refuses what is no picture, nothing at all, and pictures over 10 MB", async () => {
    const { ana } = env.service.quickUsers("ana");
    const server = await env.service.seedServerRecord({ owner: "ana", members: [] });
    const cases: [string, Buffer | string, string, number, string][] = [
      ["a page", "<html></html>", "text/html", 415, "unsupported_type"],
      ["no bytes", Buffer.alloc(0), "image/png", 400, "empty_file"],
      ["too large", Buffer.alloc(10 * 1024 * 1024 + 1), "image/png", 413, "too_large"],
    ];
    for (const [what, body, type, status, code] of cases) {
      const reply = await upload(`/servers/${server.id}/icon`, ana.token, body, { "content-type": type });
      const json = (await reply.json()) as { error: { code: string; message: string } };
      expect([reply.status, json.error.code], what).toEqual([status, code]);
    }
    const icon = await upload(`/servers/${server.id}/icon`, ana.token, png, { "content-type": "image/webp" });
    expect(Server.parse(await icon.json()).image).toMatch(/\/imagem\.webp$/);
  });

  it("keeps an attachment's name in its address and serves anything but media only as a download", async () => {
    const { ana, dora } = env.service.quickUsers("ana", "dora");
    const server = await env.service.seedServerRecord({ owner: "ana", members: [] });
    const channelId = server.textChannels[0]!.id;
    const send = (token: string, name: string, type: string) =>
      upload(`/channels/${channelId}/attachments`, token, "<script>alert(1)</script>", {
        "content-type": type,
        "x-file-name": encodeURIComponent(name),
      });

    const reply = await send(ana.token, "../relatório final.html", "text/html");
    const { url } = (await reply.json()) as { url: string };
    expect(url).toMatch(/\/attachments\/[\w-]+\/relat%C3%B3rio%20final\.html$/);
    const served = await fetch(url);
    expect(served.headers.get("content-type")).toBe("application/octet-stream");
    expect(served.headers.get("content-disposition")).toBe(
      "attachment; filename*=UTF-8''relat%C3%B3rio%20final.html",
    );
    expect(served.headers.get("x-content-type-options")).toBe("nosniff");
    // The id alone does not fetch the file: the name the chat warns about must be the stored one.
    const [, id] = /\/attachments\/([^/]+)\//.exec(url)!;
    for (const other of ["fotos.zip", "relat%C3%B3rio%20final.HTML", "imagem.png"]) {
      expect((await fetch(`${env.service.base}/attachments/${id}/${other}`)).status, other).toBe(404);
    }
    // Not a picture, so the proxy has no copy of it either.
    expect((await fetch(`${env.service.base}/media/proxy?u=${encodeURIComponent(url)}`)).status).toBe(404);
    expect((await send(dora.token, "x.txt", "text/plain")).status).toBe(404);
  });

  it("takes attachments over 25 MB, as the chat allows up to 100 MB", async () => {
    const { ana } = env.service.quickUsers("ana");
    const server = await env.service.seedServerRecord({ owner: "ana", members: [] });
    const path = `/channels/${server.textChannels[0]!.id}/attachments`;
    const headers = { "content-type": "application/zip", "x-file-name": "grande.zip" };
    const reply = await upload(path, ana.token, Buffer.alloc(26 * 1024 * 1024), headers);
    expect(reply.status).toBe(200);
  }, 60_000);

  it("keeps the files in the folder it is given, so they outlive a restart", async () => {
    const folder = mkdtempSync(join(tmpdir(), "murvela-files-"));
    const databasePath = join(folder, "murvela.sqlite");
    try {
      let own = await TestService.start({ databasePath, uploadsFolder: join(folder, "uploads") });
      const { ana } = own.quickUsers("ana");
      const reply = await fetch(`${own.base}/me/avatar`, {
        method: "POST",
        headers: { authorization: `Bearer ${ana.token}`, "content-type": "image/png" },
        body: png,
      });
      const { image } = AvatarAnswer.parse(await reply.json());
      await own.close();
      const [stored] = readdirSync(join(folder, "uploads"));
      expect(readFileSync(join(folder, "uploads", stored!))).toEqual(png);
      own = await TestService.start({ databasePath, uploadsFolder: join(folder, "uploads") });
      try {
        const path = new URL(image).pathname;
        expect(Buffer.from(await (await fetch(own.base + path)).arrayBuffer())).toEqual(png);
      } finally {
        await own.close();
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
