// The user's own game state and the lists the game's screens share, outside the session: it loads with the game.
// Every change builds a new state object, so readers compare by identity.
import { useSyncExternalStore } from "react";
import { furnitureCatalog } from "../core/catalogues.ts";
import type { FurnitureKind, LayoutId, RecipeId, SupplyId, ThemeId } from "../core/enums.ts";
import { LOBBY_ID } from "../core/places.ts";
import type {
  CabinEntry,
  CatLook,
  CraftCollectResult,
  GameHome,
  Party,
  PartyInvite,
  RoomItem,
  StoryProgress,
} from "../core/records.ts";
import { registerGameFrames } from "../protocol/frames.ts";
import { gameApi, gameErrorText, type GameApi } from "../protocol/game-api.ts";

// The store loads with the game's chunk, and the game's frames join the gateway's catalogues with it.
registerGameFrames();

export interface GameStoreState {
  home: GameHome | null;
  rooms: CabinEntry[];
  places: Record<string, number>;
  /** A user id, a place id, or null for the user's own cabin. */
  visiting: string | null;
  error: string | null;
  party: Party | null;
  invites: PartyInvite[];
}

export const initialGameState = (): GameStoreState => ({
  home: null,
  rooms: [],
  places: {},
  visiting: LOBBY_ID,
  error: null,
  party: null,
  invites: [],
});

type Listener = () => void;

/** How many pieces of a kind wait in storage: owned minus placed. */
export function inStorage(home: GameHome, kind: FurnitureKind): number {
  const owned = home.inventory[kind] ?? 0;
  return owned - home.items.filter((item) => item.kind === kind).length;
}

export class GameStore {
  #state = initialGameState();
  readonly #listeners = new Set<Listener>();
  /** The newest home the service answered, which a failed save overlapping another goes back to. */
  #answered: GameHome | null = null;
  #saves = 0;
  #pendingSaves = 0;

  constructor(private readonly api: GameApi = gameApi) {}

  get = (): GameStoreState => this.#state;

  subscribe = (listener: Listener): (() => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  #set(change: Partial<GameStoreState>): void {
    this.#state = { ...this.#state, ...change };
    for (const listener of [...this.#listeners]) listener();
  }

  #fail(error: unknown): void {
    this.#set({ error: gameErrorText(error) });
  }

  #answer(home: GameHome): void {
    this.#answered = home;
    this.#set({ home, error: null });
  }

  async #homeCall(request: () => Promise<GameHome>): Promise<boolean> {
    try {
      this.#answer(await request());
      return true;
    } catch (error) {
      this.#fail(error);
      return false;
    }
  }

  load = async (): Promise<void> => {
    await this.#homeCall(() => this.api.home());
  };
  saveLook = (look: CatLook) => this.#homeCall(() => this.api.saveLook(look));
  // The price is the catalogue's, whatever a view shows.
  buy = (kind: FurnitureKind) => this.#homeCall(() => this.api.buy(kind, furnitureCatalog[kind].price));
  collectDaily = () => this.#homeCall(() => this.api.collectDaily());
  openLoot = () => this.#homeCall(() => this.api.openLoot());
  buyLayout = (layout: LayoutId) => this.#homeCall(() => this.api.buyLayout(layout));
  useLayout = (layout: LayoutId) => this.#homeCall(() => this.api.useLayout(layout));
  useTheme = (theme: ThemeId) => this.#homeCall(() => this.api.useTheme(theme));
  setVisits = (open: boolean) => this.#homeCall(() => this.api.setVisits(open));
  settle = (theme: ThemeId) => this.#homeCall(() => this.api.settle(theme));
  takeKit = (kind: FurnitureKind) => this.#homeCall(() => this.api.takeKit(kind));
  startCraft = (itemId: string, recipe: RecipeId) =>
    this.#homeCall(() => this.api.startCraft(itemId, recipe));
  buySupply = (supply: SupplyId) => this.#homeCall(() => this.api.buySupply(supply));
  fertilize = (itemId: string) => this.#homeCall(() => this.api.fertilize(itemId));

  refreshRooms = async (): Promise<void> => {
    try {
      const answer = await this.api.rooms();
      const places: Record<string, number> = {};
      for (const place of answer.places) places[place.id] = place.headcount;
      this.#set({ rooms: answer.rooms, places });
    } catch {
      // The visit list keeps what it showed; the next focus or refresh tries again.
    }
  };

  visit = (ownerId: string | null): void => this.#set({ visiting: ownerId, error: null });

  clearError = (): void => {
    if (this.#state.error !== null) this.#set({ error: null });
  };

  collectCraft = async (itemId: string): Promise<CraftCollectResult | null> => {
    try {
      const result = await this.api.collectCraft(itemId);
      this.#answer(result.home);
      return result;
    } catch (error) {
      this.#fail(error);
      return null;
    }
  };

  water = async (ownerId: string, itemId: string, mine: boolean): Promise<boolean> => {
    try {
      await this.api.water(ownerId, itemId);
    } catch (error) {
      this.#fail(error);
      return false;
    }
    if (mine) await this.load();
    return true;
  };

  /**
   * Shows the new pieces at once. Saves may overlap: only the newest one's answer is kept, and when the newest
   * fails the home goes back to the last one the service answered, never to another save's optimistic copy.
   */
  saveRoom = async (items: RoomItem[]): Promise<boolean> => {
    const save = ++this.#saves;
    const overlapped = this.#pendingSaves > 0;
    const remembered = this.#state.home;
    this.#pendingSaves++;
    if (remembered) this.#set({ home: { ...remembered, items } });
    try {
      const home = await this.api.saveRoom(items);
      if (save === this.#saves) this.#answer(home);
      else if (this.#pendingSaves > 1) this.#answered = home;
      return true;
    } catch (error) {
      this.#fail(error);
      if (save === this.#saves && remembered) {
        const back = overlapped ? (this.#answered ?? remembered) : remembered;
        this.#set({ home: back });
      }
      return false;
    } finally {
      this.#pendingSaves--;
    }
  };

  savePlace = async (ownerId: string, items: RoomItem[]): Promise<boolean> => {
    try {
      await this.api.savePlace(ownerId, items);
      return true;
    } catch (error) {
      this.#fail(error);
      return false;
    }
  };

  resetPlace = async (ownerId: string): Promise<boolean> => {
    try {
      await this.api.resetPlace(ownerId);
      return true;
    } catch (error) {
      this.#fail(error);
      return false;
    }
  };

  setStory = (story: StoryProgress, balance?: number): void => {
    const home = this.#state.home;
    if (!home) return;
    this.#set({ home: { ...home, story, ...(balance === undefined ? {} : { coins: balance }) } });
  };

  setParty = (party: Party | null): void => this.#set(party ? { party, invites: [] } : { party: null });

  addInvite = (invite: PartyInvite): void =>
    this.#set({ invites: [...this.#state.invites.filter((i) => i.partyId !== invite.partyId), invite] });

  dropInvite = (partyId: string): void =>
    this.#set({ invites: this.#state.invites.filter((i) => i.partyId !== partyId) });

  earned = (coins: number, earnedToday: number): void => {
    const home = this.#state.home;
    if (home) this.#set({ home: { ...home, coins, earnedToday } });
  };
}

/** The page's one game store. */
export const game = new GameStore();

export function useGame(): GameStoreState {
  return useSyncExternalStore(game.subscribe, game.get, game.get);
}
