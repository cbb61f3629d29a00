// What the user has not read yet (unread and mention counts per channel, muted channels), and what a new message
// calls their attention to: a sound, a notification, the game's speech bubble, or a read receipt at once.
import type { ReadyPayload, ServerPayload } from "../../gateway-messages.ts";
import { displayNameIn } from "../derived.ts";
import { decideIncoming } from "../incoming.ts";
import { Slice, type SliceContext } from "../slice.ts";
import { without, type ReadsState } from "../state.ts";

export class ReadsSlice extends Slice<ReadsState> {
  constructor(context: SliceContext, initial: ReadsState) {
    super(context, initial);
    this.deps.gateway.on("message", (payload) => this.onMessage(payload));
  }

  readonly actions = {
    toggleChannelMute: (channelId: string): void => {
      const user = this.view().user;
      if (!user) return;
      const muted = new Set(this.getState().mutedChannels);
      if (muted.delete(channelId)) {
        this.set({ mutedChannels: muted });
      } else {
        muted.add(channelId);
        this.set({ mutedChannels: muted });
        this.markChannelRead(channelId);
      }
      this.deps.prefs.setMutedChannels(user.id, muted);
    },
  };

  /** Clears the channel's counts and tells the service it was read. */
  markChannelRead(channelId: string): void {
    const s = this.getState();
    if (channelId in s.channelUnread || channelId in s.channelMentions) {
      this.set({
        channelUnread: without(s.channelUnread, channelId),
        channelMentions: without(s.channelMentions, channelId),
      });
    }
    this.deps.gateway.send({ t: "channel:read", d: { channelId } });
  }

  /** A deleted channel's count goes with it. */
  forgetChannel(channelId: string): void {
    this.set((s) => ({ channelUnread: without(s.channelUnread, channelId) }));
  }

  /** Each account keeps its own muted channels on this device. */
  loadMuted(userId: string | null): void {
    this.set({ mutedChannels: userId ? this.deps.prefs.mutedChannels(userId) : new Set() });
  }

  /** The service's counts, less the channels muted here. */
  ready(payload: ReadyPayload): void {
    const muted = this.getState().mutedChannels;
    const unread = Object.fromEntries(Object.entries(payload.unread).filter(([id]) => !muted.has(id)));
    this.set({ channelUnread: unread, channelMentions: payload.mentions });
  }

  reset(): void {
    this.set({ channelUnread: {}, channelMentions: {} });
  }

  private onMessage({ message }: ServerPayload<"message:new">): void {
    const session = this.view();
    const effects = decideIncoming(
      {
        state: session,
        focused: this.deps.hasFocus(),
        notify: this.deps.prefs.notify(),
        globalChatMuted: this.deps.prefs.globalChatMuted(),
        displayNameOf: (userId) => displayNameIn(session, userId),
      },
      message,
    );
    if (effects.playSound) this.deps.playSound("dm");
    try {
      this.deps.chatBubble({ userId: message.authorId, text: effects.plainText });
    } catch {
      // The speech bubble is decoration; the message itself still arrives.
    }
    if (effects.notification) this.deps.notify(effects.notification);
    if (effects.markRead) this.deps.gateway.send({ t: "channel:read", d: { channelId: effects.markRead } });
    const channelId = message.channelId;
    this.set((s) => ({
      channelUnread: effects.countUnread
        ? { ...s.channelUnread, [channelId]: (s.channelUnread[channelId] ?? 0) + 1 }
        : s.channelUnread,
      channelMentions: effects.countMention
        ? { ...s.channelMentions, [channelId]: (s.channelMentions[channelId] ?? 0) + 1 }
        : s.channelMentions,
    }));
  }
}
