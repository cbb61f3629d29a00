// The title bar's "where am I": a title and an optional subtitle for the current place.
import type { User } from "../../core/records.ts";
import type { PlaceInputs } from "../../core/session/state.ts";

export interface Crumb {
  title: string;
  subtitle: string | null;
}

export interface CrumbInputs extends PlaceInputs {
  user: User | null;
}

export function locationCrumb(s: CrumbInputs): Crumb | null {
  if (!s.user) return null;
  if (s.homeOpen) {
    if (s.homeTab === "game") return { title: "Jogo", subtitle: null };
    if (s.homeTab === "friends") return { title: "Início", subtitle: "Amigos" };
    const other = s.dms.find((d) => d.id === s.activeDmId)?.other;
    return { title: "Início", subtitle: other?.name ?? null };
  }
  const server = s.activeServerId ? s.getServer(s.activeServerId) : null;
  if (!server) return null;
  const viewed = s.viewedChannelId;
  if (viewed === "quests") return { title: server.name, subtitle: "Missões" };
  const channel = server.textChannels.find((c) => c.id === viewed);
  if (channel) return { title: server.name, subtitle: `#${channel.name}` };
  const room = server.voiceRooms.find((r) => r.id === viewed);
  return { title: server.name, subtitle: room?.name ?? null };
}
