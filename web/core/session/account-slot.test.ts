import { afterEach, describe, expect, it } from "vitest";
import type { SecretStore } from "../secret-store.ts";
import { AccountSlot } from "./account-slot.ts";

afterEach(() => localStorage.clear());

describe("AccountSlot", () => {
  it("in a browser keeps the list in local storage", () => {
    new AccountSlot("dravo.accounts.h").write("[1]");
    expect(localStorage.getItem("dravo.accounts.h")).toBe("[1]");
  });

  it("with protected storage keeps the list there only, and reads back what it wrote", async () => {
    const secrets = new Map<string, string>([["dravo.accounts.h", "[0]"]]);
    const store: SecretStore = {
      read: async (k) => secrets.get(k) ?? null,
      write: async (k, v) => void secrets.set(k, v),
      delete: async (k) => void secrets.delete(k),
    };
    const slot = new AccountSlot("dravo.accounts.h");
    await slot.useSecretStore(store);
    expect(slot.read()).toBe("[0]");
    slot.write("[2]");
    expect(slot.read()).toBe("[2]");
    await slot.settled();
    expect(secrets.get("dravo.accounts.h")).toBe("[2]");
    expect(localStorage.length).toBe(0);
  });

  it("an unreadable protected list counts as none", async () => {
    const slot = new AccountSlot("k");
    await slot.useSecretStore({
      read: () => Promise.reject(new Error("locked")),
      write: async () => {},
      delete: async () => {},
    });
    expect(slot.read()).toBeNull();
  });
});
