// What a new message means for the user: a mention, a notification, a sound, counters or a read receipt.
import { mentionsToPlainText, mentionsUser } from "../mentions.ts";
import { GLOBAL_CHAT_ID, type Message } from "../records.ts";
import type { ChatNotification, NotifyPrefs } from "./ports.ts";
import { textServerOf, viewedChannelIdOf, type SessionState } from "./state.ts";

export interface IncomingContext {
  state: SessionState;
  focused: boolean;
  notify: NotifyPrefs;
  globalChatMuted: boolean;
  displayNameOf(userId: string): string | null;
}

export interface IncomingEffects {
  mention: boolean;
  plainText: string;
  playSound: boolean;
  notification: ChatNotification | null;
  /** Send `channel:read` for this channel. */
  markRead: string | null;
  countUnread: boolean;
  countMention: boolean;
}

export function decideIncoming(ctx: IncomingContext, message: Message): IncomingEffects {
  const { state, focused } = ctx;
  const channelId = message.channelId;
  const fromAnother = state.user !== null && message.authorId !== state.user.id;
  const mention = fromAnother && mentionsUser(message.content, state.user!.id);
  const plainText = mentionsToPlainText(message.content, ctx.displayNameOf);
  const mutedHere = state.mutedChannels.has(channelId) && !mention;
  const isDm = state.dms.some((d) => d.id === channelId);
  const server = textServerOf(state.serverList, channelId);
  const openDmId = state.homeOpen ? state.activeDmId : null;
  const viewedId = state.homeOpen ? null : viewedChannelIdOf(state);

  const effects: IncomingEffects = {
    mention,
    plainText,
    playSound: mention,
    notification: null,
    markRead: null,
    countUnread: false,
    countMention: false,
  };

  if (fromAnother && !mutedHere && state.myStatus !== "dnd") {
    if (isDm) {
      if (ctx.notify.dms && (!focused || openDmId !== channelId)) {
        effects.notification = { title: message.authorName, body: plainText, channelId, kind: "dm" };
      }
    } else if (
      server &&
      ((ctx.notify.servers && !focused) || (mention && (!focused || viewedId !== channelId)))
    ) {
      const channel = server.textChannels.find((c) => c.id === channelId)!;
      const title = `${message.authorName} ${mention ? "te marcou" : ""} em #${channel.name} · ${server.name}`;
      effects.notification = { title: title.replace("  ", " "), body: plainText, channelId, kind: "channel" };
    }
  }

  if (fromAnother) {
    if (openDmId === channelId && focused) effects.markRead = channelId;
    else if (server && viewedId === channelId && focused) effects.markRead = channelId;
    else if (server) {
      effects.countUnread = !mutedHere;
      effects.countMention = mention;
    } else if (channelId === GLOBAL_CHAT_ID) effects.countUnread = !ctx.globalChatMuted;
    else if (isDm) effects.playSound = true;
  }
  return effects;
}
