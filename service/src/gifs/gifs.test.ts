import { describe, expect, it } from "vitest";
import { GifConfig, GifItem } from "../schemas.ts";
import { serviceForEachTest } from "../testing/per-test.ts";

const env = serviceForEachTest();

const search = async (token: string, query: string, limit?: number) => {
  const params = new URLSearchParams({ q: query, ...(limit ? { limit: String(limit) } : {}) });
  const reply = await env.service.request("GET", `/gifs/search?${params}`, { token });
  expect(reply.status).toBe(200);
  return (reply.json as { gifs: unknown[] }).gifs.map((g) => GifItem.parse(g));
};

describe("GIF search", () => {
  it("answers from the built-in catalogue by every word, accents and case aside, on this service only", async () => {
    const { ana } = env.service.quickUsers("ana");
    expect(GifConfig.parse((await env.service.request("GET", "/gifs/config", { token: ana.token })).json)).toEqual(
      { enabled: true, provider: null },
    );
    const cats = await search(ana.token, "  Gato ");
    expect(cats.length).toBeGreaterThan(1);
    expect(cats.every((g) => g.title.startsWith("Gato"))).toBe(true);
    expect((await search(ana.token, "coracao")).map((g) => g.title)).toEqual(["Coração batendo"]);
    expect((await search(ana.token, "gato sono")).map((g) => g.title)).toEqual(["Gato dormindo"]);
    expect(await search(ana.token, "xyzw")).toEqual([]);
    // An empty query is the trending list; the limit holds.
    expect((await search(ana.token, "")).length).toBeGreaterThan(cats.length);
    expect(await search(ana.token, "", 3)).toHaveLength(3);
    for (const gif of cats) {
      expect(new URL(gif.url).origin).toBe(env.service.base);
      for (const address of [gif.url, gif.preview]) {
        const served = await fetch(address);
        expect(served.headers.get("content-type")).toBe("image/gif");
        const bytes = Buffer.from(await served.arrayBuffer());
        expect(bytes.subarray(0, 6).toString("ascii")).toBe("GIF89a");
        expect([bytes.readUInt16LE(6), bytes.readUInt16LE(8)]).toEqual([gif.width, gif.height]);
        expect(bytes.at(-1)).toBe(0x3b);
      }
    }
  });

  it("asks for a signed-in caller, and knows no file outside the catalogue", async () => {
    expect((await env.service.request("GET", "/gifs/search?q=gato")).status).toBe(401);
    expect((await env.service.request("GET", "/gifs/config")).status).toBe(401);
    for (const name of ["nada.gif", "..%2Fmurvela.sqlite", "gato-piscando.png"])
      expect((await fetch(`${env.service.base}/gifs/files/${name}`)).status, name).toBe(404);
  });
});
