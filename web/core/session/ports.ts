// What the session needs from the world around it. The front end hands in the real pieces; tests hand in fakes.
import type { api } from "../api.ts";
import type { GatewayClient } from "../gateway-client.ts";
import type { MyStatus } from "../records.ts";
import type { AccountBook, CurrentToken } from "./accounts.ts";
import type { CallDeps } from "./calls.ts";

export type SessionApi = typeof api;

export type SessionGateway = Pick<
  GatewayClient,
  "start" | "stop" | "send" | "on" | "isReady" | "status" | "wsRttMs" | "retryNow"
>;

export interface NotifyPrefs {
  dms: boolean;
  servers: boolean;
}

/** The preferences the session reads and writes; a missing or unreadable value counts as its default. */
export interface SessionPrefs {
  status(): MyStatus;
  setStatus(status: MyStatus): void;
  mutedChannels(userId: string): Set<string>;
  setMutedChannels(userId: string, channelIds: ReadonlySet<string>): void;
  closedDms(): Map<string, number>;
  setClosedDms(closed: ReadonlyMap<string, number>): void;
  notify(): NotifyPrefs;
  globalChatMuted(): boolean;
  setActiveServerId(serverId: string): void;
}

export interface ChatNotification {
  title: string;
  body: string;
  channelId: string;
  kind: "dm" | "channel";
}

export interface GameDetection {
  detect(): Promise<string | null>;
  /** The settings asked for a detection now; returns the unsubscribe. */
  onRequest(listener: () => void): () => void;
}

export interface SessionDeps {
  api: SessionApi;
  gateway: SessionGateway;
  token: CurrentToken;
  accounts: AccountBook;
  prefs: SessionPrefs;
  /** In the desktop program the token and saved accounts live in protected storage: loaded before the restore. */
  loadSecrets(): Promise<void>;
  /** A stored token was found: the account is about to be restored, and what its views need can be fetched. */
  restoring(): void;
  /** Starts the page again, after token changes have been stored, so it opens as the now-current account. */
  reload(): void;
  /** Takes the invite code the start address carried, if one is still waiting. */
  takePendingInvite(): string | null;
  /** Whether the page has the input focus. */
  hasFocus(): boolean;
  notify(notification: ChatNotification): void;
  playSound(name: "dm"): void;
  /** The game's speech bubble; may throw, which is ignored. */
  chatBubble(detail: { userId: string; text: string }): void;
  setLogUser(userId: string | null): void;
  calls: CallDeps;
  /** Which known game runs, in the desktop program's main window only; none elsewhere. */
  games: GameDetection | null;
  newNonce(): string;
  now(): number;
  sleep(ms: number): Promise<void>;
}
