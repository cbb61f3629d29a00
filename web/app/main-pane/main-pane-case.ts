// Which view fills the main pane, from the session's navigation state; the first case that applies wins.
import type { ChatTarget } from "../../chat/view/ChatView.tsx";
import type { Access, Server, TextChannel, VoiceRoom } from "../../core/records.ts";
import type { PlaceInputs } from "../../core/session/state.ts";

export type MainPaneCase =
  | { view: "game" }
  | { view: "friends" }
  | { view: "dm-chat"; channelId: string; target: ChatTarget }
  | { view: "home-empty" }
  | { view: "quests"; server: Server }
  | { view: "text-chat"; channelId: string; target: ChatTarget; channel: TextChannel }
  | { view: "voice-room"; room: VoiceRoom }
  | { view: "server-empty"; server: Server }
  | { view: "no-servers" };

export interface MainPaneInputs extends PlaceInputs {
  access: Access | null;
}

export function mainPaneCase(s: MainPaneInputs): MainPaneCase {
  if (s.homeOpen) {
    if (s.homeTab === "game" && s.access?.game) return { view: "game" };
    if (s.homeTab === "friends") return { view: "friends" };
    const conversation = s.dms.find((d) => d.id === s.activeDmId);
    if (conversation)
      return {
        view: "dm-chat",
        channelId: conversation.id,
        target: { kind: "dm", other: conversation.other },
      };
    return { view: "home-empty" };
  }
  const server = s.activeServerId ? s.getServer(s.activeServerId) : null;
  if (!server) return { view: "no-servers" };
  if (s.viewedChannelId === "quests") return { view: "quests", server };
  const channel = server.textChannels.find((c) => c.id === s.viewedChannelId);
  if (channel)
    return {
      view: "text-chat",
      channelId: channel.id,
      target: { kind: "text", name: channel.name },
      channel,
    };
  const room = server.voiceRooms.find((r) => r.id === s.viewedChannelId);
  if (room) return { view: "voice-room", room };
  return { view: "server-empty", server };
}
