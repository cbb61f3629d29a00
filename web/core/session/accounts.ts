// Saved accounts: every account signed in on this device, with its token, for switching without typing.
// The tokens are secrets: the slot behind the list is protected storage in the desktop program.
import { z } from "zod";
import type { User } from "../records.ts";

/** An entry needs its user id and token; any other field missing or unreadable waits for the next sign-in. */
export const SavedAccount = z.object({
  userId: z.string().min(1),
  name: z.string().catch(""),
  username: z.string().nullable().catch(null),
  image: z.string().nullable().catch(null),
  token: z.string().min(1),
  at: z.number().catch(0),
});
export type SavedAccount = z.infer<typeof SavedAccount>;

/** Where the list lives as JSON text; failures to read count as nothing stored. */
export interface TextSlot {
  read(): string | null;
  write(text: string): void;
}

/** The token of the signed-in account, as the API client keeps it. */
export interface CurrentToken {
  get(): string | null;
  set(token: string): void;
  clear(): void;
}

export class AccountBook {
  constructor(
    private readonly slot: TextSlot,
    private readonly token: CurrentToken,
    private readonly now: () => number = Date.now,
  ) {}

  /** The stored entries that have a user id and a token; anything unreadable gives an empty list. */
  load(): SavedAccount[] {
    let parsed: unknown;
    try {
      parsed = JSON.parse(this.slot.read() ?? "[]");
    } catch {
      return [];
    }
    if (!Array.isArray(parsed)) return [];
    return parsed.flatMap((entry) => {
      const account = SavedAccount.safeParse(entry);
      return account.success ? [account.data] : [];
    });
  }

  save(accounts: readonly SavedAccount[]): void {
    try {
      this.slot.write(JSON.stringify(accounts));
    } catch {
      // The list is a convenience: a refused write only means typing the password next time.
    }
  }

  /** Newest first. */
  list(): SavedAccount[] {
    return this.load().sort((a, b) => b.at - a.at);
  }

  current(): SavedAccount | null {
    const token = this.token.get();
    return (token && this.load().find((a) => a.token === token)) || null;
  }

  remember(user: User, token: string | null): void {
    if (!token) return;
    const entry: SavedAccount = {
      userId: user.id,
      name: user.name,
      username: user.username ?? null,
      image: user.image ?? null,
      token,
      at: this.now(),
    };
    this.save([...this.load().filter((a) => a.userId !== user.id), entry]);
  }

  forget(userId: string): void {
    const accounts = this.load();
    const rest = accounts.filter((a) => a.userId !== userId);
    if (rest.length !== accounts.length) this.save(rest);
  }

  /** Keeps the signed-in account for later and makes the chosen one current; the caller reloads the page. */
  switchTo(currentUser: User | null, account: SavedAccount): void {
    if (currentUser) this.remember(currentUser, this.token.get());
    this.token.set(account.token);
  }

  /** Keeps the signed-in account and signs out of it locally, so the sign-in screen shows after the reload. */
  addAnother(currentUser: User | null): void {
    if (currentUser) this.remember(currentUser, this.token.get());
    this.token.clear();
  }
}
