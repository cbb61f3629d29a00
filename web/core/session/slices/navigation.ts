// Where the user is: the active server and the channel viewed in each, home and its tab, the open conversation,
// the profile card and the server settings.
import type { ReadyPayload } from "../../gateway-messages.ts";
import type { Server } from "../../records.ts";
import { Slice, type Change, type SliceContext } from "../slice.ts";
import { firstTextChannelId, withViewedDefaults, type NavigationState } from "../state.ts";

export class NavigationSlice extends Slice<NavigationState> {
  constructor(context: SliceContext, initial: NavigationState) {
    super(context, initial);
    const gw = this.deps.gateway;
    const serverIn = ({ server }: { server: Server }) =>
      this.set((s) => ({ viewedChannels: withViewedDefaults(s.viewedChannels, [server]) }));
    gw.on("serverCreated", serverIn);
    gw.on("serverUpdated", serverIn);
  }

  /** The active server is remembered on this device for the next start. */
  protected override set(change: Change<NavigationState>): void {
    const before = this.getState().activeServerId;
    super.set(change);
    const after = this.getState().activeServerId;
    if (after && after !== before) this.deps.prefs.setActiveServerId(after);
  }

  readonly actions = {
    selectServer: (serverId: string): void => this.set({ homeOpen: false, activeServerId: serverId }),

    viewChannel: (channelId: string): void => {
      const serverId = this.getState().activeServerId;
      if (serverId) this.viewIn(serverId, channelId);
    },

    openHome: (): void =>
      this.set((s) => ({
        homeOpen: true,
        homeTab: s.homeTab === "game" ? "dms" : s.homeTab,
        activeDmId: s.activeDmId ?? this.view().dms[0]?.id ?? null,
      })),

    openFriends: (): void => this.set({ homeOpen: true, homeTab: "friends" }),
    openGame: (): void => this.set({ homeOpen: true, homeTab: "game" }),

    openProfile: (userId: string, x: number, y: number): void =>
      this.set({ profileTarget: { userId, x, y } }),
    closeProfile: (): void => this.set({ profileTarget: null }),

    openServerSettings: (serverId: string | null, section: string | null = null): void =>
      this.set({ serverSettingsId: serverId, serverSettingsSection: serverId ? section : null }),
  };

  /** The channel viewed in a server, whether or not that server is on screen. */
  viewIn(serverId: string, channelId: string): void {
    this.set((s) => ({ viewedChannels: { ...s.viewedChannels, [serverId]: channelId } }));
  }

  viewFirstTextChannel(server: Server, onlyWhenNone: boolean): void {
    const first = firstTextChannelId(server);
    this.set((s) =>
      first && !(onlyWhenNone && s.viewedChannels[server.id] !== undefined)
        ? { viewedChannels: { ...s.viewedChannels, [server.id]: first } }
        : {},
    );
  }

  showServer(serverId: string): void {
    this.set({ homeOpen: false, activeServerId: serverId });
  }

  showChannel(serverId: string, channelId: string): void {
    this.set((s) => ({
      homeOpen: false,
      activeServerId: serverId,
      viewedChannels: { ...s.viewedChannels, [serverId]: channelId },
    }));
  }

  showDm(dmId: string): void {
    this.set({ homeOpen: true, homeTab: "dms", activeDmId: dmId });
  }

  setActiveDm(dmId: string | null): void {
    this.set({ activeDmId: dmId });
  }

  /** A deleted channel that was viewed gives way to the server's first text channel. */
  forgetChannel(server: Server, channelId: string): void {
    this.set((s) =>
      s.viewedChannels[server.id] === channelId
        ? { viewedChannels: { ...s.viewedChannels, [server.id]: firstTextChannelId(server) ?? "" } }
        : {},
    );
  }

  /** A server the user left or lost: it is no longer active, and its settings close. */
  forgetServer(serverId: string): void {
    this.set((s) => ({
      activeServerId: s.activeServerId === serverId ? null : s.activeServerId,
      serverSettingsId: s.serverSettingsId === serverId ? null : s.serverSettingsId,
      serverSettingsSection: s.serverSettingsId === serverId ? null : s.serverSettingsSection,
    }));
  }

  /** After sign-in: the active server stays if there is one, else the first; every server gets a viewed channel. */
  signedIn(servers: readonly Server[]): void {
    this.set((s) => ({
      activeServerId: s.activeServerId ?? servers[0]?.id ?? null,
      viewedChannels: withViewedDefaults(s.viewedChannels, servers),
    }));
  }

  /** The active server stays while the user is still in it, else the first one. */
  ready(payload: ReadyPayload): void {
    this.set((s) => ({
      activeServerId:
        s.activeServerId && payload.servers.some((x) => x.id === s.activeServerId)
          ? s.activeServerId
          : (payload.servers[0]?.id ?? null),
      viewedChannels: withViewedDefaults(s.viewedChannels, payload.servers),
    }));
  }

  reset(): void {
    this.set({
      homeTab: "dms",
      homeOpen: false,
      activeDmId: null,
      profileTarget: null,
      activeServerId: null,
      viewedChannels: {},
      serverSettingsId: null,
      serverSettingsSection: null,
    });
  }
}
