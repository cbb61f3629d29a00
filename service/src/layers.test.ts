// The service's layers, read off its imports: the stores at the bottom, then the modules of each concern, then
// the routes, and on top the one file that builds the service. A module is handed the stores and senders it uses,
// so none imports the context that holds them all.
import { resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { importCircles, importGraph } from "../../web/core/testing/import-graph.ts";

const graph = importGraph(resolve(__dirname));

const RANK: Record<string, number> = {
  db: 0,
  store: 0,
  http: 0,
  "ids.ts": 0,
  "schemas.ts": 0,
  "outbox.ts": 0,
  // the game's wire schemas, which the service's schemas take in
  "game/game-schemas.ts": 0,
  auth: 1,
  bot: 1,
  "chat.ts": 1,
  community: 1,
  "conversations.ts": 1,
  game: 1,
  gateway: 1,
  gifs: 1,
  media: 1,
  voice: 1,
  routes: 2,
  "test-control.ts": 2,
  "context.ts": 3,
  "server.ts": 4,
  "main.ts": 5,
  testing: 5,
};
const layerOf = (file: string) => (file in RANK ? file : file.split("/")[0]!);

describe("layers of the service", () => {
  it("every file has its place in the order", () => {
    expect([...new Set([...graph.keys()].map(layerOf))].filter((layer) => !(layer in RANK))).toEqual([]);
  });

  it("no module imports from a layer above its own", () => {
    const upward = [...graph].flatMap(([file, targets]) =>
      targets
        .filter((target) => RANK[layerOf(target)]! > RANK[layerOf(file)]!)
        .map((target) => `${file} → ${target}`),
    );
    expect(upward).toEqual([]);
  });

  it("only the file that builds the service takes its whole context", () => {
    const takers = [...graph].filter(([, targets]) => targets.includes("context.ts")).map(([file]) => file);
    expect(takers).toEqual(["server.ts"]);
  });

  it("no files import one another in a circle, type-only imports counted", () => {
    expect(importCircles(graph)).toEqual([]);
  });
});
