// The user's direct conversations (newest first, with their unread counts), those closed on this device, and
// whether the user is in the global chat.
import type { ReadyPayload } from "../../gateway-messages.ts";
import type { DmChannel } from "../../records.ts";
import { Slice, type SliceContext } from "../slice.ts";
import type { ConversationsState } from "../state.ts";

export const sortDms = (dms: readonly DmChannel[]) => [...dms].sort((a, b) => b.updatedAt - a.updatedAt);

export class ConversationsSlice extends Slice<ConversationsState> {
  constructor(context: SliceContext, initial: ConversationsState) {
    super(context, initial);
    this.deps.gateway.on("dmChannel", ({ channel }) => this.onDmChannel(channel));
  }

  readonly actions = {
    joinGlobalChat: async (): Promise<void> => {
      await this.deps.api.setGlobalChatJoined(true);
      this.set({ globalChatJoined: true });
    },

    leaveGlobalChat: async (): Promise<void> => {
      await this.deps.api.setGlobalChatJoined(false);
      this.set({ globalChatJoined: false });
    },
  };

  /** The conversation with that user, opened at the service when there is none yet. */
  async dmWith(userId: string): Promise<DmChannel> {
    const existing = this.getState().dms.find((d) => d.other.id === userId);
    if (existing) return existing;
    const dm = await this.deps.api.openDm(userId);
    this.set((s) => ({ dms: [dm, ...s.dms.filter((d) => d.id !== dm.id)] }));
    return dm;
  }

  markRead(dmId: string): void {
    if (this.getState().dms.some((d) => d.id === dmId && d.unread !== 0)) {
      this.set((s) => ({ dms: s.dms.map((d) => (d.id === dmId ? { ...d, unread: 0 } : d)) }));
    }
    this.deps.gateway.send({ t: "channel:read", d: { channelId: dmId } });
  }

  /** A closed conversation the user opens again is no longer closed. */
  reopen(dmId: string): void {
    const { closedDms } = this.getState();
    if (!closedDms.has(dmId)) return;
    const closed = new Map(closedDms);
    closed.delete(dmId);
    this.deps.prefs.setClosedDms(closed);
    this.set({ closedDms: closed });
  }

  /** Closed as of now, or of its last message when the service's clock runs ahead of ours. */
  close(dmId: string): void {
    const last = this.getState().dms.find((d) => d.id === dmId)?.lastMessage?.createdAt ?? 0;
    const closed = new Map(this.getState().closedDms).set(dmId, Math.max(this.deps.now(), last));
    this.deps.prefs.setClosedDms(closed);
    this.set({ closedDms: closed });
  }

  /** The first other conversation not closed, or newer than its closing. */
  nextOpen(afterId: string): string | null {
    const { dms, closedDms } = this.getState();
    const next = dms.find((d) => {
      if (d.id === afterId) return false;
      const closedAt = closedDms.get(d.id);
      return closedAt === undefined || (d.lastMessage?.createdAt ?? 0) > closedAt;
    });
    return next?.id ?? null;
  }

  setDms(dms: readonly DmChannel[]): void {
    this.set({ dms: sortDms(dms) });
  }

  ready(payload: ReadyPayload): void {
    this.set({ dms: sortDms(payload.dms), globalChatJoined: payload.globalChat });
  }

  /** The conversations closed here stay closed: that list belongs to this device. */
  reset(): void {
    this.set({ dms: [], globalChatJoined: false });
  }

  private onDmChannel(channel: DmChannel): void {
    const session = this.view();
    const seen = session.homeOpen && session.activeDmId === channel.id && this.deps.hasFocus();
    const isNew = !this.getState().dms.some((d) => d.id === channel.id);
    const fromAnother = channel.lastMessage !== null && channel.lastMessage.authorId !== session.user?.id;
    if (isNew && fromAnother && !seen) this.deps.playSound("dm");
    const entry = seen ? { ...channel, unread: 0 } : channel;
    this.set((s) => ({ dms: sortDms([entry, ...s.dms.filter((d) => d.id !== channel.id)]) }));
    if (seen) this.deps.gateway.send({ t: "channel:read", d: { channelId: channel.id } });
  }
}
