import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { createFakeHost, fakeHostPerTest } from "../host/fake.ts";
import type { SecretStore } from "./secret-store.ts";
import { TOKEN_KEY, TokenStore } from "./token-store.ts";

/** Protected storage in memory, with a log of what reached it and switches to make it fail or stall. */
class MemorySecrets implements SecretStore {
  entries = new Map<string, string>();
  log: string[] = [];
  failWrites = false;
  failReads = false;
  stall: Promise<void> | null = null;

  async read(key: string) {
    if (this.stall) await this.stall;
    if (this.failReads) throw "keyring locked";
    return this.entries.get(key) ?? null;
  }
  async write(key: string, value: string) {
    await Promise.resolve();
    if (this.failWrites) throw "keyring locked";
    this.log.push(`write ${value}`);
    this.entries.set(key, value);
  }
  async delete(key: string) {
    await Promise.resolve();
    this.log.push("delete");
    this.entries.delete(key);
  }
}

const { use } = fakeHostPerTest(afterEach);

beforeEach(() => localStorage.clear());

describe("token store in a browser", () => {
  it("keeps the token in local storage under dravo.token", async () => {
    const store = new TokenStore();
    await store.load(); // no shell: stays with local storage
    expect(store.get()).toBeNull();
    store.set("tok");
    expect(localStorage.getItem(TOKEN_KEY)).toBe("tok");
    expect(new TokenStore().get()).toBe("tok");
    store.clear();
    expect(store.get()).toBeNull();
  });
});

describe("token store in the desktop program", () => {
  it("loads the stored token and never touches local storage", async () => {
    const secrets = new MemorySecrets();
    secrets.entries.set(TOKEN_KEY, "saved");
    const store = new TokenStore();
    await store.useSecretStore(secrets);
    expect(store.get()).toBe("saved");
    store.set("new");
    expect(store.get()).toBe("new");
    await store.settled();
    expect(secrets.entries.get(TOKEN_KEY)).toBe("new");
    expect(localStorage.length).toBe(0);
  });

  it("writes in order, so a sign-out right after a sign-in leaves nothing stored", async () => {
    const secrets = new MemorySecrets();
    const store = new TokenStore();
    await store.useSecretStore(secrets);
    store.set("a");
    store.set("b");
    store.clear();
    await store.settled();
    expect(secrets.log).toEqual(["write a", "write b", "delete"]);
    expect(secrets.entries.size).toBe(0);
  });

  it("counts an unreadable token as none and survives a failed write", async () => {
    const secrets = new MemorySecrets();
    secrets.entries.set(TOKEN_KEY, "saved");
    secrets.failReads = true;
    secrets.failWrites = true;
    const store = new TokenStore();
    await store.useSecretStore(secrets);
    expect(store.get()).toBeNull();
    store.set("tok");
    await store.settled();
    expect(store.get()).toBe("tok"); // this page stays signed in
    store.clear();
    await store.settled();
    expect(secrets.log).toEqual(["delete"]);
  });

  it("lets a sign-out made while the token loads win over the stored one", async () => {
    const secrets = new MemorySecrets();
    secrets.entries.set(TOKEN_KEY, "saved");
    let release = () => {};
    secrets.stall = new Promise((resolve) => (release = resolve));
    const store = new TokenStore();
    const loading = store.useSecretStore(secrets);
    store.clear();
    release();
    await loading;
    expect(store.get()).toBeNull();
  });
});

describe("token store inside the shell", () => {
  it("keeps the token in the shell's protected storage, where every window reads it", async () => {
    const main = use(createFakeHost());
    const store = new TokenStore();
    await store.load();
    store.set("tok");
    await store.settled();
    expect(main.network.secrets.get(TOKEN_KEY)).toBe("tok");
    expect(localStorage.getItem(TOKEN_KEY)).toBeNull();

    use(main.network.window("overlay"));
    const overlay = new TokenStore();
    await overlay.load();
    expect(overlay.get()).toBe("tok");
    overlay.clear();
    await overlay.settled();
    expect(main.network.secrets.has(TOKEN_KEY)).toBe(false);
  });
});
