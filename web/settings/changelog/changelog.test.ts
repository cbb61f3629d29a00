import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { CHANGELOG, LATEST_VERSION } from "./changelog.ts";
import { changelogTag } from "./ChangelogSection.tsx";

const dayOf = (date: string) => {
  const [d, m, y] = date.split("/").map(Number);
  return y! * 10_000 + m! * 100 + d!;
};
const minorOf = (version: string) => Number(version.slice("0.1.".length));

describe("changelog table", () => {
  it("has the release history's shape: newest first, well-formed entries", () => {
    expect(CHANGELOG).toHaveLength(127);
    expect(new Set(CHANGELOG.map((e) => e.version)).size).toBe(125);
    const twice = CHANGELOG.map((e) => e.version).filter((v, i, all) => all.indexOf(v) !== i);
    expect(twice).toEqual(["0.1.72", "0.1.67"]);
    expect(CHANGELOG.reduce((n, e) => n + e.items.length, 0)).toBe(340);
    expect([CHANGELOG[0]!.version, CHANGELOG[0]!.date]).toEqual(["0.1.172", "28/11/2026"]);
    expect([CHANGELOG.at(-1)!.version, CHANGELOG.at(-1)!.date]).toEqual(["0.1.0", "18/08/2026"]);
    const bad = CHANGELOG.filter(
      (e) =>
        !/^0\.1\.\d+$/.test(e.version) ||
        !/^\d\d\/\d\d\/\d{4}$/.test(e.date) ||
        e.title.length < 6 ||
        e.title.length > 64 ||
        e.items.length < 1 ||
        e.items.length > 11 ||
        e.items.some((item) => item.trim() === ""),
    );
    expect(bad).toEqual([]);
    for (let i = 1; i < CHANGELOG.length; i++) {
      expect(minorOf(CHANGELOG[i]!.version)).toBeLessThanOrEqual(minorOf(CHANGELOG[i - 1]!.version));
      expect(dayOf(CHANGELOG[i]!.date)).toBeLessThanOrEqual(dayOf(CHANGELOG[i - 1]!.date));
    }
  });

  it("names the program's own version as its newest", () => {
    const config = readFileSync(join(__dirname, "../../../config/app_context.cpp"), "utf8");
    expect(config).toContain(`kVersion = "${LATEST_VERSION}"sv`);
  });

  it.each([
    ["the desktop at the newest version", "0.1.172", [["0.1.172", 0, "sua versão"]]],
    ["a browser", "navegador", [["0.1.172", 0, "mais recente"]]],
    [
      "an older version that has two entries",
      "0.1.72",
      [
        ["0.1.172", 0, "mais recente"],
        ["0.1.72", 96, "sua versão"],
        ["0.1.72", 97, "sua versão"],
      ],
    ],
  ])("tags the entries for %s", (_name, running, expected) => {
    const tagged = CHANGELOG.flatMap((entry, i) => {
      const tag = changelogTag(i, entry.version, running);
      return tag ? [[entry.version, i, tag]] : [];
    });
    expect(tagged).toEqual(expected);
  });
});
