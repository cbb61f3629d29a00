// A participant's parts, the participant and its room each see the others through small interfaces, so their
// imports run one way.
import { resolve } from "node:path";
import { expect, it } from "vitest";
import { importCircles, importGraph } from "../../web/core/testing/import-graph.ts";

it("no files import one another in a circle, type-only imports counted", () => {
  expect(importCircles(importGraph(resolve(__dirname)))).toEqual([]);
});
