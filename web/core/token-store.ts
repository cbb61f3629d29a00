// The bearer token of the signed-in account. In the desktop program it lives in protected secret storage, with a
// copy in memory loaded before the session starts; in a browser it stays in local storage.
import { shellSecretStore, type SecretStore } from "./secret-store.ts";

export const TOKEN_KEY = "dravo.token";

function readLocal(): string | null {
  try {
    return globalThis.localStorage?.getItem(TOKEN_KEY) || null;
  } catch {
    return null;
  }
}

function writeLocal(token: string | null): void {
  try {
    if (token === null) globalThis.localStorage?.removeItem(TOKEN_KEY);
    else globalThis.localStorage?.setItem(TOKEN_KEY, token);
  } catch {
    // Storage that refuses writes leaves the user signed in for this page only.
  }
}

export class TokenStore {
  private secrets: SecretStore | null = null;
  private memory: string | null = null;
  private pending: Promise<void> = Promise.resolve();
  private changes = 0;

  /** Run once before the session starts: inside the desktop shell the token comes from its protected storage. */
  async load(): Promise<void> {
    const secrets = shellSecretStore();
    if (secrets) await this.useSecretStore(secrets);
  }

  /**
   * Switches to protected storage and loads the token from it; the desktop program awaits this before the
   * session starts. A token that cannot be read counts as none.
   */
  async useSecretStore(secrets: SecretStore): Promise<void> {
    this.secrets = secrets;
    this.memory = null;
    const changesBefore = ++this.changes;
    let token: string | null = null;
    try {
      token = (await secrets.read(TOKEN_KEY)) || null;
    } catch {
      token = null;
    }
    // A sign-in or sign-out during the read wins over what was stored.
    if (this.changes === changesBefore) this.memory = token;
  }

  get(): string | null {
    return this.secrets ? this.memory : readLocal();
  }

  set(token: string): void {
    if (!token) return;
    if (!this.secrets) return writeLocal(token);
    this.memory = token;
    this.changes++;
    const secrets = this.secrets;
    this.queue(() => secrets.write(TOKEN_KEY, token));
  }

  clear(): void {
    if (!this.secrets) return writeLocal(null);
    this.memory = null;
    this.changes++;
    const secrets = this.secrets;
    this.queue(() => secrets.delete(TOKEN_KEY));
  }

  /** Resolves once every write to protected storage so far has been made or has failed. */
  settled(): Promise<void> {
    return this.pending;
  }

  // Writes run one after another, so a sign-out right after a sign-in never leaves the old token stored.
  private queue(write: () => Promise<void>): void {
    this.pending = this.pending.then(write).catch(() => {
      // A failed write is dropped: the copy in memory still serves this page, and nothing about it is logged.
    });
  }
}

export const tokenStore = new TokenStore();
