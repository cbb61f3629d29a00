// Where the saved accounts live: local storage in a browser; in the desktop program the shell's protected storage,
// with a copy in memory loaded before the session starts, as for the token.
import type { SecretStore } from "../secret-store.ts";
import type { TextSlot } from "./accounts.ts";
import { ignoreFailure } from "../failures.ts";

export class AccountSlot implements TextSlot {
  private secrets: SecretStore | null = null;
  private memory: string | null = null;
  private pending: Promise<void> = Promise.resolve();

  constructor(private readonly key: string) {}

  /** Switches to protected storage and loads the list from it; an unreadable list counts as none. */
  async useSecretStore(secrets: SecretStore): Promise<void> {
    this.secrets = secrets;
    this.memory = await secrets.read(this.key).catch(() => null);
  }

  read(): string | null {
    if (this.secrets) return this.memory;
    try {
      return globalThis.localStorage?.getItem(this.key) ?? null;
    } catch {
      return null;
    }
  }

  write(text: string): void {
    if (!this.secrets) {
      globalThis.localStorage?.setItem(this.key, text);
      return;
    }
    this.memory = text;
    const secrets = this.secrets;
    this.pending = this.pending
      .then(() => secrets.write(this.key, text))
      .catch(
        ignoreFailure("the copy in memory still serves this page, and a secret's failure is never logged"),
      );
  }

  /** Resolves once every write so far has reached protected storage or failed. */
  settled(): Promise<void> {
    return this.pending;
  }
}
