import { describe, expect, it } from "vitest";
import {
  capturePendingInvite,
  inviteCodeFromUrl,
  inviteLink,
  parseInviteInput,
  peekPendingInvite,
  takePendingInvite,
  type PageSessionStorage,
} from "./invites.ts";

function memoryStorage(): PageSessionStorage & { items: Map<string, string> } {
  const items = new Map<string, string>();
  return {
    items,
    getItem: (k) => items.get(k) ?? null,
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
  };
}

describe("invite links", () => {
  it.each([
    ["https://murvela.app/i/abc", "abc"],
    ["https://www.murvela.app/i/a_b-9/", "a_b-9"],
    ["https://evil.example/i/abc", null],
    ["https://murvela.app.evil.example/i/abc", null],
    ["https://murvela.app/i/abc/more", null],
    ["https://murvela.app/i/", null],
    ["não é endereço", null],
  ])("inviteCodeFromUrl(%s)", (url, code) => {
    expect(inviteCodeFromUrl(url)).toBe(code);
  });

  it("round-trips a code through its link", () => {
    expect(inviteCodeFromUrl(inviteLink("k9_x"))).toBe("k9_x");
  });

  it.each([
    ["https://murvela.app/i/abc", "abc"],
    ["https://murvela.app/?x=1&servidor=k9", "k9"],
    ["zz12", "zz12"],
    ["   zz12  ", "zz12"],
  ])("parseInviteInput(%s)", (text, code) => {
    expect(parseInviteInput(text)).toBe(code);
  });
});

describe("the pending invite", () => {
  function capture(pathname: string, search: string) {
    const storage = memoryStorage();
    let address: string | null = null;
    capturePendingInvite(storage, { pathname, search, replace: (a) => void (address = a) });
    return { storage, address };
  }

  it("takes the path's code over the query's and keeps the rest of the query", () => {
    const { storage, address } = capture("/i/abc", "?servidor=xyz&x=1");
    expect(peekPendingInvite(storage)).toBe("abc");
    expect(address).toBe("/?x=1");
  });

  it("takes the query's code, and leaves a plain start alone", () => {
    expect(capture("/", "?servidor=xyz").address).toBe("/");
    expect(peekPendingInvite(capture("/", "?servidor=xyz").storage)).toBe("xyz");
    const plain = capture("/", "?x=1");
    expect([plain.address, peekPendingInvite(plain.storage)]).toEqual([null, null]);
  });

  it("is taken once", () => {
    const { storage } = capture("/i/abc/", "");
    expect(takePendingInvite(storage)).toBe("abc");
    expect(takePendingInvite(storage)).toBeNull();
  });
});
