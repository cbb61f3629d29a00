// How the game screen answers the frames of its room, and those of the party and the story. The world, the sounds
// and the store are ports, so this runs without a canvas or an audio context.
import type { ActKind, InstrumentId, LayoutId, PowerId, ThemeId, Weather } from "../core/enums.ts";
import {
  PARTY_MAX,
  type CatLook,
  type Occupant,
  type Party,
  type PartyInvite,
  type RoomItem,
} from "../core/records.ts";
import { placeFor } from "../core/places.ts";
import { storyChapters } from "../core/story.ts";
import type { StoryProgress } from "../core/records.ts";
import type { GameServerFrame, GamePayload } from "../protocol/frames.ts";

export const CHAT_LINES_MAX = 60;

export interface ChatLine {
  userId: string;
  name: string;
  text: string;
  time: number;
}

export interface RosterEntry {
  name: string;
  look: CatLook;
}

/** What the screen keeps of the room it shows. */
export interface RoomView {
  room: string;
  entered: boolean;
  /** A state of this room has been received. */
  stateSeen: boolean;
  ownerName: string;
  layout: LayoutId | null;
  theme: ThemeId;
  land: number;
  items: RoomItem[];
  litOff: string[];
  roster: Record<string, RosterEntry>;
  chat: ChatLine[];
  /** The headcount shown in the title: the roster's size. */
  headcount: number;
}

export const emptyRoomView = (room: string): RoomView => ({
  room,
  entered: false,
  stateSeen: false,
  ownerName: "",
  layout: null,
  theme: "cabin",
  land: 0,
  items: [],
  litOff: [],
  roster: {},
  chat: [],
  headcount: 0,
});

export interface RoomWorld {
  setRoom(layout: LayoutId, items: RoomItem[], theme: ThemeId, land: number): void;
  setOccupants(occupants: Occupant[], snap: boolean): void;
  setLitOff(ids: string[]): void;
  upsert(occupant: Occupant): void;
  remove(userId: string): void;
  warp(userId: string, x: number, y: number): void;
  place(userId: string, x: number, y: number): void;
  walk(userId: string, x: number, y: number): void;
  flipLamp(itemId: string, on: boolean): void;
  setWeather(weather: Weather): void;
  say(userId: string, text: string): void;
  setLook(userId: string, look: CatLook): void;
  setItems(items: RoomItem[]): void;
  act(userId: string, itemId: string, act: ActKind, x: number, y: number): void;
  note(userId: string, itemId: string, instrument: InstrumentId, note: number): void;
  /** True when the power was cast. */
  cast(userId: string, power: PowerId | undefined, seed: number | undefined): boolean;
  flashAt(itemId: string): void;
}

export interface GameSounds {
  warpSound(big: boolean): void;
  playNote(instrument: InstrumentId, note: number, own: boolean): void;
  powerSound(power: PowerId | undefined, big: boolean): void;
}

/** Whether the user muted a player's instruments; nobody is muted until the members' menu keeps such a list. */
export const isInstrumentMuted: (userId: string) => boolean = () => false;

export interface RoomPorts {
  ownId: string;
  world: RoomWorld;
  sounds: GameSounds;
  earned(coins: number, earnedToday: number): void;
  isInstrumentMuted(userId: string): boolean;
  /** The arena's frames go to the fight. */
  arena(frame: Extract<GameServerFrame, { t: "arena:state" | "arena:hurt" }>): void;
  now(): number;
}

const withHeadcount = (view: RoomView): RoomView => ({ ...view, headcount: Object.keys(view.roster).length });

/** The view after one room or arena frame; frames of another room change nothing. */
export function reactToRoomFrame(view: RoomView, frame: GameServerFrame, ports: RoomPorts): RoomView {
  if ("ownerId" in frame.d && frame.d.ownerId !== view.room) return view;
  const { world } = ports;
  // The own cat already walked, played and cast when the user acted: an echo would do it twice.
  const own = "userId" in frame.d && frame.d.userId === ports.ownId;
  switch (frame.t) {
    case "dravon:state": {
      const d = frame.d;
      world.setRoom(d.layout, d.items, d.theme, d.land);
      world.setOccupants(d.occupants, view.stateSeen && placeFor(view.room)?.dungeon === true);
      world.setLitOff(d.litOff);
      const roster: Record<string, RosterEntry> = {};
      for (const o of d.occupants) roster[o.userId] = { name: o.name, look: o.look };
      return withHeadcount({
        ...view,
        entered: true,
        stateSeen: true,
        ownerName: d.ownerName,
        layout: d.layout,
        theme: d.theme,
        land: d.land,
        items: d.items,
        litOff: d.litOff,
        roster,
      });
    }
    case "dravon:joined": {
      const o = frame.d.occupant;
      world.upsert(o);
      return withHeadcount({
        ...view,
        roster: { ...view.roster, [o.userId]: { name: o.name, look: o.look } },
      });
    }
    case "dravon:left": {
      world.remove(frame.d.userId);
      const roster = { ...view.roster };
      delete roster[frame.d.userId];
      return withHeadcount({ ...view, roster });
    }
    case "dravon:moved": {
      if (own) return view;
      const { userId, x, y } = frame.d;
      if (frame.d.warp) {
        world.warp(userId, x, y);
        ports.sounds.warpSound(false);
      } else if (frame.d.door) world.place(userId, x, y);
      else world.walk(userId, x, y);
      return view;
    }
    case "dravon:lit": {
      const { itemId, on } = frame.d;
      world.flipLamp(itemId, on);
      const rest = view.litOff.filter((id) => id !== itemId);
      return { ...view, litOff: on ? rest : [...rest, itemId] };
    }
    case "dravon:weather":
      world.setWeather(frame.d.type);
      return view;
    case "dravon:said": {
      const { userId, text } = frame.d;
      world.say(userId, text);
      const line = { userId, name: view.roster[userId]?.name ?? userId, text, time: ports.now() };
      return { ...view, chat: [...view.chat, line].slice(-CHAT_LINES_MAX) };
    }
    case "dravon:look": {
      const { userId, look } = frame.d;
      world.setLook(userId, look);
      const entry = view.roster[userId];
      return entry ? { ...view, roster: { ...view.roster, [userId]: { ...entry, look } } } : view;
    }
    case "dravon:items":
      world.setItems(frame.d.items);
      return { ...view, items: frame.d.items };
    case "dravon:acted":
      world.act(frame.d.userId, frame.d.itemId, frame.d.act, frame.d.x, frame.d.y);
      return view;
    case "dravon:earned":
      // Only the user's own earnings move the own balance.
      if (own) ports.earned(frame.d.coins, frame.d.earnedToday);
      return view;
    case "dravon:played": {
      if (own) return view;
      const { userId, itemId, instrument, note } = frame.d;
      if (!ports.isInstrumentMuted(userId)) ports.sounds.playNote(instrument, note, false);
      world.note(userId, itemId, instrument, note);
      return view;
    }
    case "dravon:struck": {
      if (own) return view;
      if (world.cast(frame.d.userId, frame.d.power, frame.d.seed))
        ports.sounds.powerSound(frame.d.power, false);
      return view;
    }
    case "arena:state":
    case "arena:hurt":
      ports.arena(frame);
      return view;
    default:
      return view;
  }
}

export interface PartyPorts {
  setParty(party: Party | null): void;
  addInvite(invite: PartyInvite): void;
  setStory(story: StoryProgress, balance?: number): void;
  visit(ownerId: string | null): void;
  notice(text: string): void;
  showCall(call: GamePayload<"party:called">): void;
  dropCall(): void;
  /** Whether the party widget is shown for this party (its build switch, and whether the user closed it). */
  widgetVisible(party: Party | null): boolean;
  emit(event: "party-widget:visibility", payload: { visible: boolean }): void;
  closePanels(): void;
  flashAt(itemId: string): void;
  warpSound(big: boolean): void;
}

/** The text of a party notice. */
export function partyNoticeText(code: GamePayload<"party:notice">["code"], name?: string): string {
  const who = name ?? "Essa pessoa";
  switch (code) {
    case "away":
      return "Essa pessoa não está com o jogo aberto.";
    case "busy":
      return who + " já está em outro grupo.";
    case "full":
      return `O grupo está cheio: cabem ${PARTY_MAX} gatos.`;
    case "declined":
      return who + " recusou o convite.";
    case "expired":
      return "Esse convite já venceu.";
    case "removed":
      return "Você foi tirado do grupo.";
    case "invited":
      return "Convite enviado pra " + who + ".";
  }
}

export function reactToPartyFrame(frame: GameServerFrame, ports: PartyPorts): void {
  switch (frame.t) {
    case "party:state": {
      const { party } = frame.d;
      ports.setParty(party);
      ports.emit("party-widget:visibility", { visible: ports.widgetVisible(party) });
      if (!party) ports.dropCall();
      return;
    }
    case "party:invited":
      ports.addInvite(frame.d);
      return;
    case "party:called":
      ports.showCall(frame.d);
      return;
    case "party:notice":
      ports.notice(partyNoticeText(frame.d.code, frame.d.name));
      return;
    case "story:state": {
      const { story, finished, coins, balance } = frame.d;
      ports.setStory(story, balance);
      const chapter = finished ? storyChapters.find((c) => c.id === finished) : undefined;
      if (!chapter) return;
      ports.notice(`Missão concluída: ${chapter.title} (+${coins ?? 0} moedas)`);
      const last = chapter.steps.at(-1);
      if (last?.kind === "melody" && last.opens) {
        ports.flashAt(last.opens);
        ports.warpSound(true);
      } else if (last?.kind === "leave" && last.to) {
        ports.closePanels();
        ports.visit(last.to);
      }
      return;
    }
    default:
      return;
  }
}
