// What the sign-in screen asks of the world besides the session; tests hand in their own.
import { api } from "../../core/api.ts";
import type { UsernameAvailability } from "../../core/records.ts";
import type { SavedAccount } from "../../core/session/accounts.ts";
import { peekPendingInvite } from "../../core/session/invites.ts";
import { accountBook, pageSessionStorage } from "../session/session-deps.ts";

export interface AuthServices {
  usernameAvailable(name: string): Promise<UsernameAvailability>;
  requestPasswordReset(email: string): Promise<void>;
  sendVerificationEmail(email: string): Promise<void>;
  pendingInvite(): string | null;
  savedAccounts(): SavedAccount[];
}

export const defaultAuthServices: AuthServices = {
  usernameAvailable: api.usernameAvailable,
  requestPasswordReset: api.requestPasswordReset,
  sendVerificationEmail: api.sendVerificationEmail,
  pendingInvite: () => {
    const storage = pageSessionStorage();
    return storage && peekPendingInvite(storage);
  },
  savedAccounts: () => accountBook.list(),
};
