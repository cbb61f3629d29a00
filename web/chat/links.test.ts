import { describe, expect, it } from "vitest";
import { extractUrls, splitLinks } from "./links.ts";

describe("web addresses in text", () => {
  it.each([
    ["a full stop after the address stays text", "veja https://a.com/x.", ["https://a.com/x"]],
    ["a run of punctuation", "olha http://a.com?!...", ["http://a.com"]],
    ["either case of the scheme", "HTTPS://A.com/B", ["HTTPS://A.com/B"]],
    [
      "ends at a closing parenthesis or bracket",
      "(https://a.com/x) [https://b.com]",
      ["https://a.com/x", "https://b.com"],
    ],
    [
      "ends at quotes and angle brackets",
      `"https://a.com/q"<https://b.com>'https://c.com'`,
      ["https://a.com/q", "https://b.com", "https://c.com"],
    ],
    ["not a web scheme", "javascript:alert(1) data:text/html,x ftp://a.com", []],
    ["a scheme with nothing after it", "https:// e http://.", []],
  ])("%s", (_why, text, urls) => {
    expect(extractUrls(text)).toEqual(urls);
  });

  it("keeps every character of the text, in order", () => {
    const text = "a https://x.com/p, b http://y.com! c";
    const pieces = splitLinks(text);
    expect(pieces.map((p) => (p.kind === "text" ? p.text : p.url)).join("")).toBe(text);
    expect(pieces.filter((p) => p.kind === "link")).toHaveLength(2);
  });
});
