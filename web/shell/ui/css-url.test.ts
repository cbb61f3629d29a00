import { describe, expect, it } from "vitest";
import corpus from "../../chat/fixtures/hostile-content.json";
import { cssUrl } from "./css-url.ts";

const unescape = (value: string) =>
  value.replace(/\\([0-9a-f]+) /g, (_m, hex: string) => String.fromCodePoint(parseInt(hex, 16)));

describe("cssUrl", () => {
  it.each([...corpus.backgrounds, "https://exemplo.com/fundo.png?x=1&y=2"])(
    "keeps %j inside one quoted value that reads back as the address",
    (address) => {
      const value = cssUrl(address);
      const inner = /^url\("((?:[^"\\\n()';{}]|\\[0-9a-f]+ )*)"\)$/.exec(value);
      expect(inner).not.toBeNull();
      expect(unescape(inner![1])).toBe(address);
    },
  );
});
