// The messages held per channel: history pages, the user's pending sends, echoes, refusals, edits and deletions.
import type { ServerPayload } from "../../gateway-messages.ts";
import type { Message } from "../../records.ts";
import {
  failPending,
  keepClientKeys,
  mergePage,
  oldestSent,
  receiveMessage,
  removeMessage,
  replaceWithFirstPage,
  replayFrames,
  updateMessage,
  type FrameAfterRequest,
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
  /** Per channel, the frames heard by each history request still on its way. */
  #heardWhileLoading = new Map<string, Set<FrameAfterRequest[]>>();
  /** Pending copies sent on an earlier connection: their echo can no longer come. */
  #orphans = new Set<string>();

  constructor(context: SliceContext, initial: MessagesState) {
    super(context, initial);
    const gw = this.deps.gateway;
    gw.on("message", ({ message, nonce }) => {
      this.heard(message.channelId, { t: "new", message, nonce });
      this.setList(message.channelId, (list) => receiveMessage(list, message, nonce));
    });
    gw.on("messageUpdate", ({ message }) => {
      this.heard(message.channelId, { t: "update", message });
      // An edit of a message that is not pinned and was not changes no pin; any change of a message the list
      // does not hold (an older one) might.
      const held = this.held(message.channelId, message.id);
      if (!held || held.pinnedAt || message.pinnedAt) this.pinsChanged(message.channelId);
      if (this.getState().messages[message.channelId])
        this.setList(message.channelId, (list) => updateMessage(list, message));
    });
    gw.on("messageDelete", ({ channelId, messageId }) => {
      this.heard(channelId, { t: "delete", messageId });
      const held = this.held(channelId, messageId);
      if (!held || held.pinnedAt) this.pinsChanged(channelId);
      if (this.getState().messages[channelId])
        this.setList(channelId, (list) => removeMessage(list, messageId));
    });
    gw.on("serverError", (payload) => this.onServerError(payload));
  }

  /**
   * Each connection asks every channel's first page again. Copies still pending were sent before the drop; the
   * first page of their channel tells which of them the service stored, so it is asked at once.
   */
  ready(): void {
    this.#historyAsked = new Set();
    const orphaned = new Set<string>();
    for (const [channelId, list] of Object.entries(this.getState().messages)) {
      for (const m of list) {
        if (m.pending && m.failed === undefined) {
          this.#orphans.add(m.id);
          orphaned.add(channelId);
        }
      }
    }
    for (const channelId of orphaned) void this.actions.ensureHistory(channelId);
  }

  reset(): void {
    this.#historyAsked = new Set();
    this.#historyComplete = new Set();
    this.#olderInFlight = new Set();
    this.#heardWhileLoading = new Map();
    this.#orphans = new Set();
    this.set({ messages: {}, pinChanges: {} });
  }

  readonly actions = {
    ensureHistory: async (channelId: string): Promise<void> => {
      if (this.#historyAsked.has(channelId)) return;
      this.#historyAsked.add(channelId);
      const heard = this.listen(channelId);
      try {
        const page = await this.deps.api.getMessages(channelId, { limit: 50 });
        if (page.hasMore) this.#historyComplete.delete(channelId);
        else this.#historyComplete.add(channelId);
        this.setList(channelId, (list) => {
          const fresh = replaceWithFirstPage(list, page.messages, this.#orphans);
          return keepClientKeys(list, replayFrames(fresh, heard.frames));
        });
        for (const m of this.getState().messages[channelId] ?? []) this.#orphans.delete(m.id);
        for (const id of this.#orphans) if (!this.holds(id)) this.#orphans.delete(id);
      } catch {
        // Asked again on the next call: the chat view calls on every reconnect.
        this.#historyAsked.delete(channelId);
      } finally {
        heard.stop();
      }
    },

    loadOlderMessages: async (channelId: string, limit = 50): Promise<OlderResult> => {
      if (this.#historyComplete.has(channelId)) return "end";
      if (this.#olderInFlight.has(channelId)) return "busy";
      const anchor = oldestSent(this.getState().messages[channelId] ?? []);
      if (!anchor) return "busy";
      this.#olderInFlight.add(channelId);
      const heard = this.listen(channelId);
      try {
        const page = await this.deps.api.getMessages(channelId, { limit, before: anchor.id });
        if (!page.hasMore) this.#historyComplete.add(channelId);
        if (page.messages.length === 0) return "end";
        this.setList(channelId, (list) =>
          keepClientKeys(list, replayFrames(mergePage(list, page.messages), heard.frames)),
        );
        return "loaded";
      } catch {
        // A failed page is a busy one: the list asks again when scrolled.
        return "busy";
      } finally {
        this.#olderInFlight.delete(channelId);
        heard.stop();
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

  /** Keeps the frames about a channel from now on, for a page that is about to be asked. */
  private listen(channelId: string): { frames: FrameAfterRequest[]; stop(): void } {
    const frames: FrameAfterRequest[] = [];
    let logs = this.#heardWhileLoading.get(channelId);
    if (!logs) this.#heardWhileLoading.set(channelId, (logs = new Set()));
    logs.add(frames);
    return {
      frames,
      stop: () => {
        logs.delete(frames);
        if (logs.size === 0 && this.#heardWhileLoading.get(channelId) === logs)
          this.#heardWhileLoading.delete(channelId);
      },
    };
  }

  private heard(channelId: string, frame: FrameAfterRequest): void {
    for (const frames of this.#heardWhileLoading.get(channelId) ?? []) frames.push(frame);
  }

  private holds(messageId: string): boolean {
    return Object.values(this.getState().messages).some((list) => list.some((m) => m.id === messageId));
  }

  private held(channelId: string, messageId: string): ChatMessage | undefined {
    return this.getState().messages[channelId]?.find((m) => m.id === messageId);
  }

  private pinsChanged(channelId: string): void {
    this.set((s) => ({ pinChanges: { ...s.pinChanges, [channelId]: (s.pinChanges[channelId] ?? 0) + 1 } }));
  }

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
