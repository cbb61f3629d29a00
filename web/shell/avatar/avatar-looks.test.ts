import { describe, expect, it } from "vitest";
import {
  AVATAR_GREYS,
  avatarGrey,
  initialsFontSize,
  initialsOf,
  isGifUrl,
  statusDotSize,
  statusRingWidth,
} from "./avatar-looks.ts";

describe("avatar initials and greys", () => {
  it.each([
    ["ana beatriz souza", "AB"],
    ["Caio", "C"],
    ["  duda   lima ", "DL"],
    ["élis ômega", "ÉÔ"],
    ["", ""],
    // whole characters, not UTF-16 halves: a joined emoji, a flag, a letter with a combining accent
    ["👩‍🚀 Clube", "👩‍🚀C"],
    ["🇧🇷 Time", "🇧🇷T"],
    ["e\u0301lis", "E\u0301"],
  ])("initials of %j are %j", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });

  it("gives a name always the same grey, by the 32-bit hash of its characters", () => {
    // h = 65 ("A") then 65 * 31 + 66 = 2081 for "AB"; 2081 mod 5 = 1
    expect(avatarGrey("AB")).toBe(AVATAR_GREYS[1]);
    expect(avatarGrey("")).toBe(AVATAR_GREYS[0]);
    // a long name overflows the 32-bit hash into negatives; the grey still comes from |h| mod 5
    const long = "Fernanda Rocha de Albuquerque Cavalcanti";
    let h = 0;
    for (const ch of long) h = (h * 31 + ch.charCodeAt(0)) | 0;
    expect(h).toBeLessThan(0);
    expect(avatarGrey(long)).toBe(AVATAR_GREYS[Math.abs(h) % 5]);
    expect(avatarGrey(long)).toBe(avatarGrey(long));
  });
});

describe("GIF detection", () => {
  it.each([
    ["https://cdn.example/a.gif", true],
    ["https://cdn.example/a.GIF", true],
    ["https://cdn.example/a.gif?width=64", true],
    ["https://cdn.example/a.gifv", false],
    ["https://cdn.example/a.png?x=.gif", true],
    ["https://cdn.example/gif/a.webp", false],
  ])("%s is a GIF: %s", (address, gif) => {
    expect(isGifUrl(address)).toBe(gif);
  });
});

describe("presence dot and text sizes", () => {
  it.each([
    [24, 8, 2, 8],
    [32, 10, 2, 11],
    [40, 12, 3, 14],
    [64, 19, 4, 22],
    [80, 24, 4, 27],
    [16, 8, 2, 8],
  ])("an avatar of %i px has a %i px dot, a %i px ring and %i px initials", (size, dot, ring, font) => {
    expect(statusDotSize(size)).toBe(dot);
    expect(statusRingWidth(size)).toBe(ring);
    expect(initialsFontSize(size)).toBe(font);
  });
});
