// The session's real surroundings in the main window: the API, the one gateway, storage and the page.
import { api } from "../../core/api.ts";
import { API_BASE } from "../../core/config.ts";
import { GatewayClient } from "../../core/gateway-client.ts";
import { MyStatus } from "../../core/records.ts";
import { shellSecretStore } from "../../core/secret-store.ts";
import { AccountBook } from "../../core/session/accounts.ts";
import { AccountSlot } from "../../core/session/account-slot.ts";
import { quietCalls } from "../../core/session/calls.ts";
import { takePendingInvite } from "../../core/session/invites.ts";
import type { SessionDeps, SessionPrefs } from "../../core/session/ports.ts";
import { tokenStore } from "../../core/token-store.ts";
import { setLogUser } from "../logging/logger.ts";
import { platform } from "../platform/platform.ts";
import { PAGE_EVENTS, accountsKey, dispatchPageEvent, PREF_KEYS } from "../prefs/keys.ts";
import {
  getClosedDms,
  getMutedChannels,
  isGlobalChatMuted,
  loadNotifyPrefs,
  readPref,
  setClosedDms,
  setMutedChannels,
  writePref,
} from "../prefs/storage.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { pageSessionStorage } from "./start-invite.ts";

export { pageSessionStorage };

export const sessionPrefs: SessionPrefs = {
  status: () => {
    const stored = MyStatus.safeParse(readPref(PREF_KEYS.status));
    return stored.success ? stored.data : "online";
  },
  setStatus: (status) => writePref(PREF_KEYS.status, status),
  mutedChannels: getMutedChannels,
  setMutedChannels,
  closedDms: getClosedDms,
  setClosedDms,
  notify: loadNotifyPrefs,
  globalChatMuted: isGlobalChatMuted,
  setActiveServerId: (serverId) => writePref(PREF_KEYS.activeServerId, serverId),
};

export const accountSlot = new AccountSlot(accountsKey(new URL(API_BASE).host));
export const accountBook = new AccountBook(accountSlot, tokenStore);

/** Inside the desktop shell the saved accounts come from protected storage; run before the session starts. */
export async function loadAccountSlot(): Promise<void> {
  const secrets = shellSecretStore();
  if (secrets) await accountSlot.useSecretStore(secrets);
}

/** Waits until token and account changes are stored, then reloads: the page starts again as that account. */
export async function reloadAfterStoring(): Promise<void> {
  await Promise.all([tokenStore.settled(), accountSlot.settled()]);
  location.reload();
}

export function createSessionDeps(overrides: Partial<SessionDeps> = {}): SessionDeps {
  return {
    api,
    gateway: new GatewayClient(),
    token: tokenStore,
    accounts: accountBook,
    prefs: sessionPrefs,
    // Both are reads of the shell's protected storage, each a round trip to it.
    loadSecrets: async () => {
      await Promise.all([tokenStore.load(), loadAccountSlot()]);
    },
    restoring: () => {},
    reload: () => void reloadAfterStoring(),
    takePendingInvite: () => {
      const storage = pageSessionStorage();
      return storage && takePendingInvite(storage);
    },
    hasFocus: () => document.hasFocus(),
    notify: ({ title, body, channelId, kind }) =>
      void platform
        .notify(title, body, { channelId, kind })
        .catch(ignoreFailure("without a notification the unread counts still tell")),
    playSound: () => {},
    chatBubble: (detail) => dispatchPageEvent(PAGE_EVENTS.chatBubble, detail),
    setLogUser,
    calls: quietCalls(),
    games: null,
    newNonce: () => crypto.randomUUID(),
    now: () => Date.now(),
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    ...overrides,
  };
}
