import { describe, expect, it } from "vitest";
import { detectWindowKind, isCallWidget } from "./window-kind.ts";

describe("window kind", () => {
  it.each([
    ["", undefined, "main"],
    ["", "main", "main"],
    ["?widget=call", undefined, "call-widget"],
    ["?widget=party", undefined, "party-widget"],
    ["?overlay=1", undefined, "overlay"],
    ["?overlay=true", undefined, "main"],
    ["?widget=call&overlay=1", undefined, "call-widget"],
    ["?overlay=1&widget=party", undefined, "party-widget"],
    ["", "call-widget", "call-widget"],
    ["", "party-widget", "party-widget"],
    ["", "overlay", "overlay"],
    ["?overlay=1", "party-widget", "party-widget"],
    ["?widget=call", "overlay", "call-widget"],
    ["?widget=other", "desconhecida", "main"],
  ] as const)("query %j with label %j is %s", (search, label, kind) => {
    expect(detectWindowKind(search, () => label)).toBe(kind);
  });

  it("a failing label lookup makes each test false, and a test the query decides never reads the label", () => {
    const reads: string[] = [];
    const failing = () => {
      reads.push("read");
      throw new Error("sem shell");
    };
    expect(detectWindowKind("", failing)).toBe("main");
    reads.length = 0;
    expect(detectWindowKind("?widget=call", failing)).toBe("call-widget");
    reads.length = 0;
    expect(isCallWidget("?widget=call", failing)).toBe(true);
    expect(reads).toEqual([]);
  });
});
