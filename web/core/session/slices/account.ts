// The signed-in account: who it is, what the service lets it do, and the state of its gateway connection.
import type { ReadyPayload } from "../../gateway-messages.ts";
import type { Access, User } from "../../records.ts";
import type { SavedAccount } from "../accounts.ts";
import { Slice, type SliceContext } from "../slice.ts";
import type { AccountState } from "../state.ts";

export class AccountSlice extends Slice<AccountState> {
  constructor(context: SliceContext, initial: AccountState) {
    super(context, initial);
    const gw = this.deps.gateway;
    gw.on("status", (gatewayStatus) => this.set({ gatewayStatus }));
    gw.on("musicAccess", ({ allowed }) => this.set({ musicAccess: allowed }));
  }

  readonly actions = {
    /** Keeps the signed-in account for later and opens the page again as the chosen one. */
    switchAccount: (account: SavedAccount): void => {
      this.deps.accounts.switchTo(this.getState().user, account);
      this.deps.reload();
    },

    /** Keeps the signed-in account for later and opens the page again at the sign-in screen. */
    addAnotherAccount: (): void => {
      this.deps.accounts.addAnother(this.getState().user);
      this.deps.reload();
    },

    updateAvatar: async (file: Blob): Promise<void> => {
      const image = await this.deps.api.uploadAvatar(file);
      this.set((s) => ({ user: s.user && { ...s.user, image } }));
    },

    updateAccount: async (change: { displayName: string } | { username: string }): Promise<void> => {
      const answer = await this.deps.api.updateMe(change);
      this.set((s) => ({ user: s.user && { ...s.user, name: answer.name, username: answer.username } }));
    },
  };

  restored(): void {
    this.set({ authRestoring: false });
  }

  setAccess(access: Access): void {
    this.set({ access });
  }

  signedIn(user: User): void {
    this.set({ user });
  }

  ready(payload: ReadyPayload): void {
    this.set({ musicAccess: payload.musicAccess });
  }

  reset(): void {
    this.set({ user: null, access: null, musicAccess: false });
  }
}
