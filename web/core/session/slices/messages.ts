// The messages held per channel: history pages, the user's pending sends, echoes, refusals, edits and deletions.
import type { ServerPayload } from "../../gateway-messages.ts";
import type { Message } from "../../records.ts";
import {
  failPending,
  mergePage,
  oldestSent,
  receiveMessage,
  removeMessage,
  updateMessage,
} from "../message-list.ts";
import { Slice, type SliceContext } from "../slice.ts";
import type { ChatMessage, MessagesState } from "../state.ts";

export type OlderResult = "end" | "busy" | "loaded";

const REPLY_QUOTE_MAX = 200;
const UNTIL_ROUNDS = 30;
const UNTIL_LIMIT = 100;
const BUSY_WAIT_MS = 200;

export class MessagesSlice extends Slice<MessagesState> {
  // History bookkeeping: first page asked this connection, beginning reached, older page in flight.
  #historyAsked = new Set<string>();
  #historyComplete = new Set<string>();
  #olderInFlight = new Set<string>();

  constructor(context: SliceContext, initial: MessagesState) {
    super(context, initial);
    const gw = this.deps.gateway;
    gw.on("message", ({ message, nonce }) =>
      this.setList(message.channelId, (list) => receiveMessage(list, message, nonce)),
    );
    gw.on("messageUpdate", ({ message }) => {
      if (this.getState().messages[message.channelId])
        this.setList(message.channelId, (list) => updateMessage(list, message));
    });
    gw.on("messageDelete", ({ channelId, messageId }) => {
      if (this.getState().messages[channelId])
        this.setList(channelId, (list) => removeMessage(list, messageId));
    });
    gw.on("serverError", (payload) => this.onServerError(payload));
  }

  /** Each connection asks every channel's first page again. */
  ready(): void {
    this.#historyAsked = new Set();
  }

  reset(): void {
    this.#historyAsked = new Set();
    this.#historyComplete = new Set();
    this.#olderInFlight = new Set();
    this.set({ messages: {} });
  }

  readonly actions = {
    ensureHistory: async (channelId: string): Promise<void> => {
      if (this.#historyAsked.has(channelId)) return;
      this.#historyAsked.add(channelId);
      try {
        const page = await this.deps.api.getMessages(channelId, { limit: 50 });
        if (!page.hasMore) this.#historyComplete.add(channelId);
        this.setList(channelId, (list) => mergePage(list, page.messages));
      } catch {
        // Asked again on the next call: the chat view calls on every reconnect.
        this.#historyAsked.delete(channelId);
      }
    },

    loadOlderMessages: async (channelId: string, limit = 50): Promise<OlderResult> => {
      if (this.#historyComplete.has(channelId)) return "end";
      if (this.#olderInFlight.has(channelId)) return "busy";
      const anchor = oldestSent(this.getState().messages[channelId] ?? []);
      if (!anchor) return "busy";
      this.#olderInFlight.add(channelId);
      try {
        const page = await this.deps.api.getMessages(channelId, { limit, before: anchor.id });
        if (!page.hasMore) this.#historyComplete.add(channelId);
        if (page.messages.length === 0) return "end";
        this.setList(channelId, (list) => mergePage(list, page.messages));
        return "loaded";
      } catch {
        // A failed page is a busy one: the list asks again when scrolled.
        return "busy";
      } finally {
        this.#olderInFlight.delete(channelId);
      }
    },

    loadMessagesUntil: async (channelId: string, messageId: string): Promise<boolean> => {
      const held = () => (this.getState().messages[channelId] ?? []).some((m) => m.id === messageId);
      for (let round = 0; round < UNTIL_ROUNDS && !held(); round++) {
        const result = await this.actions.loadOlderMessages(channelId, UNTIL_LIMIT);
        if (result === "end") break;
        if (result === "busy") await this.deps.sleep(BUSY_WAIT_MS);
      }
      return held();
    },

    /** False when nothing went out (no user, empty text, or no connection); the caller shows why. */
    sendMessage: (channelId: string, text: string, replyTo: Message | null = null): boolean => {
      const user = this.view().user;
      const content = text.trim();
      if (!user || content === "") return false;
      const nonce = this.deps.newNonce();
      if (!this.sendFrame(channelId, content, nonce, replyTo?.id)) return false;
      const pending: ChatMessage = {
        id: nonce,
        channelId,
        authorId: user.id,
        authorName: user.name,
        content,
        createdAt: this.deps.now(),
        pending: true,
        clientKey: nonce,
        replyTo: replyTo && {
          id: replyTo.id,
          authorId: replyTo.authorId,
          authorName: replyTo.authorName,
          content: replyTo.content.slice(0, REPLY_QUOTE_MAX),
        },
      };
      this.setList(channelId, (list) => [...list, pending]);
      return true;
    },

    /** Sends a refused message again in its place; false (and still failed) when there is no connection. */
    retryMessage: (channelId: string, messageId: string): boolean => {
      const failed = this.getState().messages[channelId]?.find(
        (m) => m.id === messageId && m.failed !== undefined,
      );
      if (!failed) return false;
      const nonce = this.deps.newNonce();
      if (!this.sendFrame(channelId, failed.content, nonce, failed.replyTo?.id)) return false;
      this.setList(channelId, (list) =>
        list.map((m) =>
          m === failed ? { ...m, id: nonce, failed: undefined, createdAt: this.deps.now() } : m,
        ),
      );
      return true;
    },

    /** Drops a refused message the user gave up on. */
    discardMessage: (channelId: string, messageId: string): void => {
      if (this.getState().messages[channelId]?.some((m) => m.id === messageId && m.failed !== undefined)) {
        this.setList(channelId, (list) => list.filter((m) => m.id !== messageId));
      }
    },

    editMessage: (messageId: string, content: string) => this.deps.api.editMessage(messageId, content),
    deleteMessage: (messageId: string) => this.deps.api.deleteMessage(messageId),
    pinMessage: (messageId: string, pinned: boolean) => this.deps.api.setPinned(messageId, pinned),
  };

  private setList(channelId: string, change: (list: ChatMessage[]) => ChatMessage[]): void {
    this.set((s) => {
      const before = s.messages[channelId];
      const after = change(before ?? []);
      return after === before ? {} : { messages: { ...s.messages, [channelId]: after } };
    });
  }

  private sendFrame(
    channelId: string,
    content: string,
    nonce: string,
    replyToId: string | undefined,
  ): boolean {
    return this.deps.gateway.send({
      t: "message:send",
      d: replyToId === undefined ? { channelId, content, nonce } : { channelId, content, nonce, replyToId },
    });
  }

  /** A refused send: its pending copy shows the service's reason and waits for a retry or a discard. */
  private onServerError({ message, nonce }: ServerPayload<"error">): void {
    if (nonce === undefined) return;
    for (const [channelId, list] of Object.entries(this.getState().messages)) {
      const failed = failPending(list, nonce, message);
      if (failed) return this.setList(channelId, () => failed);
    }
  }
}
