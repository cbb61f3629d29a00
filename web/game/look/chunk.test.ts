import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

describe("the look chunk", () => {
  it("reaches nothing of the game at run time, so the party widget loads it alone", () => {
    const outside: string[] = [];
    for (const file of readdirSync(import.meta.dirname).filter(
      (f) => f.endsWith(".ts") && !f.endsWith(".test.ts"),
    )) {
      const text = readFileSync(join(import.meta.dirname, file), "utf8");
      for (const [, kind, from] of text.matchAll(/^(import|export)(?! type)[^;]*?from "([^"]+)"/gms)) {
        if (!from.startsWith("./")) outside.push(`${file}: ${kind} from ${from}`);
      }
    }
    expect(outside).toEqual([]);
  });
});
