// Each server's quest list, loaded on first look and kept current by the gateway.
import type { ReadyPayload } from "../../gateway-messages.ts";
import type { Quest } from "../../records.ts";
import { Slice, type SliceContext } from "../slice.ts";
import type { QuestsState } from "../state.ts";

export class QuestsSlice extends Slice<QuestsState> {
  #loaded = new Set<string>();
  /** Bumped by every list the gateway pushes: a load asked before it answers an older picture. */
  #pushes = new Map<string, number>();

  constructor(context: SliceContext, initial: QuestsState) {
    super(context, initial);
    this.deps.gateway.on("questsUpdate", ({ serverId, quests }) => {
      this.#loaded.add(serverId);
      this.#pushes.set(serverId, (this.#pushes.get(serverId) ?? 0) + 1);
      this.setQuests(serverId, quests);
    });
  }

  /** Pushes missed while offline are lost: every list held is loaded again, for servers still there. */
  ready(payload: ReadyPayload): void {
    const held = Object.keys(this.getState().quests);
    this.#loaded = new Set();
    for (const serverId of held)
      if (payload.servers.some((s) => s.id === serverId)) void this.actions.ensureQuests(serverId);
  }

  readonly actions = {
    ensureQuests: async (serverId: string): Promise<void> => {
      if (this.#loaded.has(serverId)) return;
      this.#loaded.add(serverId);
      const pushes = this.#pushes.get(serverId) ?? 0;
      try {
        const { quests } = await this.deps.api.getQuests(serverId);
        if ((this.#pushes.get(serverId) ?? 0) === pushes) this.setQuests(serverId, quests);
      } catch {
        // Asked again the next time the panel opens.
        this.#loaded.delete(serverId);
      }
    },

    addQuest: async (serverId: string, title: string) =>
      this.setQuests(serverId, (await this.deps.api.addQuest(serverId, title)).quests),
    clearDoneQuests: async (serverId: string) =>
      this.setQuests(serverId, (await this.deps.api.clearDoneQuests(serverId)).quests),
    setQuestDone: async (questId: string, done: boolean) =>
      this.setQuestsOfAnswer((await this.deps.api.updateQuest(questId, { done })).quests),
    renameQuest: async (questId: string, title: string) =>
      this.setQuestsOfAnswer((await this.deps.api.updateQuest(questId, { title })).quests),

    removeQuest: async (questId: string): Promise<void> => {
      const { quests } = await this.deps.api.deleteQuest(questId);
      if (quests.length > 0) return this.setQuestsOfAnswer(quests);
      this.set((s) => ({
        quests: Object.fromEntries(
          Object.entries(s.quests).map(([id, list]) => [id, list.filter((q) => q.id !== questId)]),
        ),
      }));
    },
  };

  reset(): void {
    this.#loaded = new Set();
    this.#pushes = new Map();
    this.set({ quests: {} });
  }

  private setQuests(serverId: string, quests: Quest[]): void {
    this.set((s) => ({ quests: { ...s.quests, [serverId]: quests } }));
  }

  /** An answer's list belongs to the server of its first quest; an empty answer names no server. */
  private setQuestsOfAnswer(quests: Quest[]): void {
    if (quests.length > 0) this.setQuests(quests[0].serverId, quests);
  }
}
