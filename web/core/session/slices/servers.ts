// The servers the user is in, with their channels, categories, roles and members, and every change to them.
import type { ReadyPayload } from "../../gateway-messages.ts";
import type { ChannelKind, Server } from "../../records.ts";
import type { Direction, ModerateRequest, RoleInput, UpdateRoleRequest } from "../../requests.ts";
import { ignoreFailure } from "../../failures.ts";
import {
  placeCategoryIn,
  placeChannelIn,
  placedListOf,
  serverOfChannel,
  undoPlacement,
} from "../placement.ts";
import { Slice, type SliceContext } from "../slice.ts";
import { putServer, type ServersState } from "../state.ts";

export class ServersSlice extends Slice<ServersState> {
  constructor(context: SliceContext, initial: ServersState) {
    super(context, initial);
    const gw = this.deps.gateway;
    gw.on("serverCreated", ({ server }) => this.put(server));
    gw.on("serverUpdated", ({ server }) => this.put(server));
    gw.on("memberJoined", ({ serverId, member }) =>
      this.set((s) => ({
        serverList: s.serverList.map((x) =>
          x.id === serverId && !x.members.some((m) => m.id === member.id)
            ? { ...x, members: [...x.members, member] }
            : x,
        ),
      })),
    );
  }

  /** Replaces the server with the same id, or appends it; answers it. */
  put = (server: Server): Server => {
    this.set((s) => ({ serverList: putServer(s.serverList, server) }));
    return server;
  };

  /** Appends a server not held yet; one the gateway already announced stays where it is. */
  add(server: Server): void {
    this.set((s) => ({
      serverList: s.serverList.some((x) => x.id === server.id) ? s.serverList : [...s.serverList, server],
    }));
  }

  private undo(before: Server, placed: Server, list: Parameters<typeof undoPlacement>[3]): void {
    const current = this.getState().serverList.find((s) => s.id === before.id);
    if (current) this.put(undoPlacement(current, before, placed, list));
  }

  drop(serverId: string): void {
    this.set((s) => ({ serverList: s.serverList.filter((x) => x.id !== serverId) }));
  }

  setList(serverList: Server[]): void {
    this.set({ serverList });
  }

  ready(payload: ReadyPayload): void {
    this.set({ serverList: payload.servers });
  }

  reset(): void {
    this.set({ serverList: [] });
  }

  readonly actions = {
    createCategory: async (serverId: string, name: string) =>
      this.put(await this.deps.api.createCategory(serverId, name)),
    createChannel: async (serverId: string, kind: ChannelKind, name: string, categoryId: string | null) =>
      this.put(await this.deps.api.createChannel(serverId, { kind, name, categoryId })),
    moveChannel: async (kind: ChannelKind, channelId: string, direction: Direction) =>
      this.put(await this.deps.api.moveChannel(channelId, kind, direction)),
    moveChannelToCategory: async (kind: ChannelKind, channelId: string, categoryId: string | null) =>
      this.put(await this.deps.api.setChannelCategory(channelId, kind, categoryId)),
    moveCategory: async (categoryId: string, direction: Direction) =>
      this.put(await this.deps.api.moveCategory(categoryId, direction)),
    renameChannel: async (kind: ChannelKind, channelId: string, name: string) =>
      this.put(await this.deps.api.renameChannel(channelId, kind, name)),
    renameCategory: async (categoryId: string, name: string) =>
      this.put(await this.deps.api.renameCategory(categoryId, name)),
    deleteCategory: async (categoryId: string) => this.put(await this.deps.api.deleteCategory(categoryId)),

    /** Applied at once; a refused placement takes back the user's own move only. */
    placeChannel: async (kind: ChannelKind, channelId: string, categoryId: string | null, index: number) => {
      const before = serverOfChannel(this.getState().serverList, kind, channelId);
      if (!before) return;
      const placed = this.put(placeChannelIn(before, kind, channelId, categoryId, index));
      try {
        this.put(await this.deps.api.placeChannel(channelId, { kind, categoryId, index }));
      } catch (error) {
        this.undo(before, placed, placedListOf(kind));
        throw error;
      }
    },

    placeCategory: async (categoryId: string, index: number) => {
      const before = this.getState().serverList.find((s) => s.categories.some((c) => c.id === categoryId));
      if (!before) return;
      const placed = this.put(placeCategoryIn(before, categoryId, index));
      try {
        this.put(await this.deps.api.placeCategory(categoryId, index));
      } catch (error) {
        this.undo(before, placed, "categories");
        throw error;
      }
    },

    reorderServers: (serverIds: readonly string[]): void => {
      this.set((s) => {
        const byId = new Map(s.serverList.map((x) => [x.id, x]));
        const ordered = [...new Set(serverIds)].flatMap((id) => byId.get(id) ?? []);
        const placed = new Set(ordered.map((x) => x.id));
        return { serverList: [...ordered, ...s.serverList.filter((x) => !placed.has(x.id))] };
      });
      this.deps.api
        .setServerOrder(this.getState().serverList.map((s) => s.id))
        .catch(ignoreFailure("the order shown stays; the next ready brings the service's"));
    },

    uploadServerIcon: async (serverId: string, file: Blob) =>
      this.put(await this.deps.api.uploadServerIcon(serverId, file)),
    renameServer: async (serverId: string, name: string) =>
      this.put(await this.deps.api.renameServer(serverId, name)),
    setCaptureProtected: async (serverId: string, on: boolean) =>
      this.put(await this.deps.api.setCaptureProtected(serverId, on)),
    regenerateInvite: async (serverId: string) => this.put(await this.deps.api.regenerateInvite(serverId)),
    createRole: async (serverId: string, role: RoleInput) =>
      this.put(await this.deps.api.createRole(serverId, role)),
    updateRole: async (roleId: string, change: UpdateRoleRequest) =>
      this.put(await this.deps.api.updateRole(roleId, change)),
    deleteRole: async (roleId: string) => this.put(await this.deps.api.deleteRole(roleId)),
    moveRole: async (roleId: string, direction: Direction) =>
      this.put(await this.deps.api.moveRole(roleId, direction)),
    setMemberRoles: async (serverId: string, userId: string, roleIds: string[]) =>
      this.put(await this.deps.api.setMemberRoles(serverId, userId, roleIds)),

    loadBans: async (serverId: string) => (await this.deps.api.getBans(serverId)).bans,
    unban: (serverId: string, userId: string) => this.deps.api.unban(serverId, userId),
    moderate: (
      serverId: string,
      targetId: string,
      action: ModerateRequest["action"],
      roomId: string | null,
    ) => this.deps.api.moderate(serverId, { targetId, action, roomId: roomId ?? undefined }),
  };
}
