// The game screen's state and behaviour without React: the world of the room shown, its frames, the room's entry,
// the curtain, navigation, the first visit, and what the user's clicks and keys do. The view renders the snapshot
// and calls the actions; the session's values come in through `setSession`.
import type { FurnitureKind, InstrumentId, PowerId } from "../core/enums.ts";
import { LOBBY_ID, placeFor } from "../core/places.ts";
import type { CatLook, GameHome, Party, RoomItem } from "../core/records.ts";
import { openedGates, storyOpened, storyTargets } from "../core/story.ts";
import { playPowerSound } from "../powers/registry.ts";
import type { GameRoomFrame } from "../protocol/frames.ts";
import { CurtainTimer, Navigator } from "./navigation.ts";
import { reactToArenaFrame } from "./screen-arena.ts";
import { ScreenParty } from "./screen-party.ts";
import { RoomEntry } from "../room/room-entry.ts";
import { emptyRoomView, isInstrumentMuted, reactToRoomFrame } from "../room/room-frames.ts";
import type { ArenaLayer } from "../fight/arena-layer.ts";
import type { GameWorld, WorldEvent } from "../world/game-world.ts";
import type { KeyLike } from "./room-input.ts";
import { ScreenKeys } from "./screen-keys.ts";
import { CANVAS_MARGIN, firstVisit, keeperToMark, NOTICE_MS } from "./screen-rules.ts";
import { ScreenDecor } from "./screen-decor.ts";
import { dailyToggled, escaped, panelToggled } from "./screen-panels.ts";
import { ScreenPieces } from "./screen-pieces.ts";
import { ScreenPlay } from "./screen-play.ts";
import {
  initialSnapshot,
  noArena,
  type Panel,
  type ScreenCore,
  type ScreenPorts,
  type ScreenSnapshot,
  type SessionInputs,
  type Stage,
} from "./screen-state.ts";
import { makeRoomWorld } from "./screen-world.ts";
import { gameBetaWelcomeKey, gameCatMadeKey } from "../../shell/prefs/keys.ts";
import { readPref, writePref } from "../../shell/prefs/storage.ts";

export type { Panel, ScreenPorts, ScreenSnapshot, SessionInputs } from "./screen-state.ts";

export class GameScreen {
  #snapshot: ScreenSnapshot;
  readonly #listeners = new Set<() => void>();
  readonly #entry: RoomEntry;
  readonly #navigator: Navigator;
  readonly #curtain: CurtainTimer;
  readonly #keys: ScreenKeys;
  readonly #decor: ScreenDecor;
  readonly #pieces: ScreenPieces;
  readonly #play: ScreenPlay;
  /** The party and story frames, and what the user asks of the party. */
  readonly party: ScreenParty;
  #session: SessionInputs = { ownId: "", status: "offline", festive: false };
  #stage: Stage | null = null;
  #world: GameWorld | null = null;
  #shown = true;
  #arena: ArenaLayer | null = null;
  #worldKey = "";
  #unsubscribeRoom: (() => void) | null = null;
  #unsubscribeStore: (() => void) | null = null;
  #timers = {
    notice: null as unknown,
    nearby: null as unknown,
    story: null as unknown,
  };
  // kept per user on this machine, so another start (the game alone, the chat's rail, a reload) does not ask again;
  // the sets hold the same for this visit where local storage is blocked
  readonly #catsMade = new Set<string>();
  readonly #welcomed = new Set<string>();
  #home: GameHome | null = null;
  #party: Party | null = null;
  #guideOpened = false;

  constructor(private readonly ports: ScreenPorts) {
    this.#snapshot = initialSnapshot(ports.now(), ports.sounds.isMuted());
    const core: ScreenCore = {
      ports,
      get: () => this.#snapshot,
      set: (change) => this.#set(change),
      world: () => this.#world,
      home: () => this.#home,
      ownId: () => this.#session.ownId,
      mine: () => this.mine,
      builderMode: () => this.builderMode,
      notify: (text) => this.notify(text),
    };
    this.#decor = new ScreenDecor(core);
    this.#pieces = new ScreenPieces(core, () => this.#applyStory());
    this.#play = new ScreenPlay(core);
    this.#keys = new ScreenKeys(core, this.#pieces, this.#play, this.togglePanel);
    const timers = {
      setTimer: (callback: () => void, ms: number) => ports.setTimeout(callback, ms),
      clearTimer: (timer: unknown) => ports.clearTimeout(timer),
    };
    // the store's visit, with the screen following the new room
    const visit = (ownerId: string | null) => {
      ports.store.visit(ownerId);
      this.#syncRoom();
    };
    this.#entry = new RoomEntry({
      send: (frame) => ports.send(frame),
      changed: () => this.#refresh(),
      ...timers,
    });
    this.party = new ScreenParty({
      send: (frame) => ports.send(frame),
      subscribe: (listener) => ports.subscribeParty(listener),
      store: ports.store,
      sounds: ports.sounds,
      partyWidget: ports.partyWidget,
      visit,
      notice: (text) => this.notify(text),
      showCall: (callCard) => this.#set({ callCard }),
      closePanels: () => this.#set({ panel: null }),
      flashAt: (itemId) => this.#world?.flashAt(itemId),
    });
    this.#curtain = new CurtainTimer({
      now: () => ports.now(),
      lower: () => {
        this.#set({ curtain: { ...this.#snapshot.curtain, shown: false } });
        this.#openGuide();
      },
      ...timers,
    });
    this.#navigator = new Navigator({
      ownId: () => this.#session.ownId,
      room: () => this.#snapshot.room,
      home: () => this.#home,
      notice: (text) => this.notify(text),
      begin: (target) => {
        this.#set({ panel: null, navTarget: target, curtain: { shown: true, since: ports.now() } });
      },
      visit,
      ...timers,
    });
  }

  // --- the view's side ---

  get = (): ScreenSnapshot => this.#snapshot;

  subscribe = (listener: () => void): (() => void) => {
    this.#listeners.add(listener);
    return () => void this.#listeners.delete(listener);
  };

  #set(change: Partial<ScreenSnapshot>): void {
    this.#snapshot = { ...this.#snapshot, ...change };
    this.#derive();
    for (const listener of [...this.#listeners]) listener();
  }

  #refresh(): void {
    this.#set({});
  }

  /** What follows from the rest: entered, the status line, the first visit and the curtain's timer. */
  #derive(): void {
    const s = this.#snapshot;
    const entered = s.view.entered && this.#entry.entered;
    const place = placeFor(s.room);
    s.entered = entered;
    s.status = s.notice ?? this.ports.store.get().error ?? this.#entry.statusText(!!place);
    s.failed =
      this.#entry.failed && this.#session.status === "connected" && !this.#navigator.pending
        ? this.#entry.statusText(!!place)
        : null;
    s.visit = firstVisit({
      room: s.room,
      home: this.#home,
      entered,
      curtain: s.curtain.shown,
      welcomed: this.#seen(this.#welcomed, gameBetaWelcomeKey),
      catCreated: this.#seen(this.#catsMade, gameCatMadeKey),
      signpostTalked: this.#pieces.signpostTalked,
    });
    this.#curtainTimer();
  }

  #seen(thisVisit: Set<string>, key: (userId: string) => string): boolean {
    const ownId = this.#session.ownId;
    return thisVisit.has(ownId) || readPref(key(ownId)) === "1";
  }

  get world(): GameWorld | null {
    return this.#world;
  }

  get ownId(): string {
    return this.#session.ownId;
  }

  get mine(): boolean {
    return this.#snapshot.room === this.#session.ownId;
  }

  get builderMode(): boolean {
    return !!placeFor(this.#snapshot.room) && this.#home?.builder === true;
  }

  /** Starts following the store and the party frames; undone by `stop`. */
  start(): void {
    if (this.#unsubscribeStore) return;
    this.#unsubscribeStore = this.ports.store.subscribe(() => this.#storeChanged());
    this.party.start();
    this.#storeChanged();
  }

  stop(): void {
    this.#unsubscribeStore?.();
    this.#unsubscribeStore = null;
    this.party.stop();
    this.#navigator.cancel();
    this.#curtain.cancel();
    this.ports.clearTimeout(this.#timers.notice);
    this.#timers.notice = null;
    this.#teardownWorld();
    this.#worldKey = "";
    this.#entry.dispose();
  }

  setSession(inputs: SessionInputs): void {
    const before = this.#session;
    this.#session = inputs;
    if (inputs.status === "connected" && before.status !== "connected") this.party.reconnected();
    if (before.ownId !== inputs.ownId && inputs.ownId) {
      void this.ports.store.load();
      void this.ports.store.refreshRooms();
    }
    if (before.festive !== inputs.festive) this.#world?.setFestive(inputs.festive);
    this.#syncRoom();
  }

  /**
   * Another view of the program is shown: the cat stays in its room and the party still hears its frames, but
   * nothing is drawn, no key reaches the game and the dungeon's tune waits.
   */
  setShown(shown: boolean): void {
    if (shown === this.#shown) return;
    this.#shown = shown;
    this.#world?.setShown(shown);
    if (!shown) {
      if (this.#world) this.#keys.release(this.#world);
      this.ports.sounds.stopDungeonMusic();
    } else if (this.#snapshot.entered) this.#dungeonMusic();
  }

  get shown(): boolean {
    return this.#shown;
  }

  /** The stage's canvas and overlay; null when the view goes. */
  attach(stage: Stage | null): void {
    this.#stage = stage;
    this.#worldKey = "";
    this.#syncRoom();
  }

  resize(): void {
    const size = this.#stage?.size();
    if (size) this.#world?.resize(size.width, size.height, CANVAS_MARGIN);
  }

  #storeChanged(): void {
    const state = this.ports.store.get();
    const home = state.home;
    const homeChanged = home !== this.#home;
    this.#home = home;
    if (state.party !== this.#party) {
      this.#party = state.party;
      this.#world?.setParty(state.party ? state.party.members.map((m) => m.userId) : []);
    }
    this.#syncRoom();
    if (homeChanged) this.#homeChanged();
    this.#refresh();
  }

  #homeChanged(): void {
    const world = this.#world;
    const home = this.#home;
    if (!world || !home) return;
    const s = this.#snapshot;
    if (this.mine && s.view.entered) world.setRoom(home.layout, home.items, home.theme, s.view.land);
    this.#applyStory();
  }

  #applyStory(): void {
    const world = this.#world;
    const home = this.#home;
    const room = this.#snapshot.room;
    if (!world) return;
    if (home) {
      const story = home.story;
      world.setStory(
        openedGates(story, room),
        storyOpened(story, room),
        this.ports.story ? (storyTargets(story, room) ?? []) : [],
      );
    }
    if (room === LOBBY_ID) {
      const mark = keeperToMark(room, home, this.#pieces.signpostTalked);
      world.setMarks(mark ? [mark] : []);
    }
  }

  // --- the room and its world ---

  #syncRoom(): void {
    // a stopped screen enters nothing: the view's last teardown steps come after `stop`
    if (!this.#unsubscribeStore) return;
    const { ownId, status } = this.#session;
    const room = this.ports.store.get().visiting ?? ownId;
    if (room !== this.#snapshot.room) this.#roomChanged(room);
    if (ownId) this.#entry.update(status, room);
    const key = `${room}|${ownId}|${this.#stage ? 1 : 0}`;
    if (key !== this.#worldKey) {
      this.#worldKey = key;
      this.#buildWorld();
    }
  }

  #roomChanged(room: string): void {
    this.#guideOpened = false;
    this.#set({
      room,
      view: emptyRoomView(room),
      curtain: { shown: true, since: this.ports.now() },
      navTarget: null,
      hovered: null,
      selectedId: null,
      selection: null,
      decorating: false,
      historyShown: false,
      keeper: null,
    });
  }

  #buildWorld(): void {
    this.#teardownWorld();
    const stage = this.#stage;
    const { ownId, festive } = this.#session;
    const room = this.#snapshot.room;
    if (!stage || !ownId || !room) return;
    const { world, arena } = makeRoomWorld(this.ports, stage, { ownId, festive, room }, (text) =>
      this.notify(text),
    );
    world.events.subscribe((event) => this.#worldEvent(event));
    this.#world = world;
    this.#arena = arena;
    world.setShown(this.#shown);
    world.setParty(this.#party ? this.#party.members.map((m) => m.userId) : []);
    this.#applyStory();
    this.resize();
    this.#unsubscribeRoom = this.ports.subscribeRoom((frame) => this.#roomFrame(frame));
    this.#timers.nearby = this.ports.setInterval(() => this.#pieces.nearbyCheck(), 160);
    this.#timers.story = this.ports.setInterval(() => this.#pieces.storyCheck(), 400);
    this.#set({ world, view: emptyRoomView(room), life: 100, boss: null, arena: noArena() });
  }

  #teardownWorld(): void {
    this.#unsubscribeRoom?.();
    this.#unsubscribeRoom = null;
    this.ports.clearInterval(this.#timers.nearby);
    this.ports.clearInterval(this.#timers.story);
    this.#timers.nearby = this.#timers.story = null;
    const world = this.#world;
    if (!world) return;
    this.#world = null;
    this.#arena = null;
    this.#keys.release(world);
    world.destroy();
    this.ports.sounds.stopDungeonMusic();
    this.#set({ world: null, view: { ...this.#snapshot.view, entered: false } });
  }

  #roomFrame(frame: GameRoomFrame): void {
    const world = this.#world;
    if (!world) return;
    const { sounds } = this.ports;
    const view = reactToRoomFrame(this.#snapshot.view, frame, {
      ownId: this.#session.ownId,
      world,
      sounds: {
        warpSound: sounds.warpSound,
        playNote: sounds.playNote,
        powerSound: (power, big) => playPowerSound(sounds, power, big),
      },

      earned: (coins, today) => this.ports.store.earned(coins, today),
      isInstrumentMuted,
      arena: (frame) => this.#arenaFrame(frame),
      now: () => Date.now(),
    });
    if (frame.t === "dravon:state") this.#entry.stateArrived(frame.d.ownerId);
    this.#set({ view });
    if (frame.t === "dravon:state") this.#entered();
  }

  #arenaFrame(frame: Extract<GameRoomFrame, { t: "arena:state" | "arena:hurt" }>): void {
    const arena = this.#arena;
    if (!arena) return;
    const { arena: shown, boss } = this.#snapshot;
    this.#set(
      reactToArenaFrame(
        frame,
        arena,
        { arena: shown, boss },
        { notify: (text) => this.notify(text), sounds: this.ports.sounds },
      ),
    );
  }

  #entered(): void {
    const home = this.#home;
    if (this.mine && home && this.#world) {
      this.#world.setRoom(home.layout, home.items, home.theme, this.#snapshot.view.land);
    }
    this.#applyStory();
    this.#dungeonMusic();
  }

  #dungeonMusic(): void {
    const place = placeFor(this.#snapshot.room);
    if (place?.dungeon && !this.#snapshot.muted && this.#shown) this.ports.sounds.startDungeonMusic();
  }

  #curtainTimer(): void {
    const s = this.#snapshot;
    this.#curtain.follow(s.curtain.shown && s.entered && !this.#navigator.pending, s.curtain.since);
  }

  /**
   * The curtain was drawn: its minimum counts from now. Setting the room and its world up runs before the first
   * frame shows the curtain, and on a busy machine that can eat much of the 400 ms.
   */
  curtainDrawn(): void {
    if (!this.#snapshot.curtain.shown) return;
    this.#curtain.cancel();
    this.#set({ curtain: { shown: true, since: this.ports.now() } });
  }

  #openGuide(): void {
    if (this.#snapshot.visit !== "guide" || this.#guideOpened) return;
    const guide = this.#snapshot.view.items.find((item) => item.kind === "npcguide");
    if (!guide) return;
    this.#guideOpened = true;
    this.#pieces.openDialogue(guide);
  }

  // --- notices, navigation, panels ---

  notify(text: string): void {
    this.ports.clearTimeout(this.#timers.notice);
    this.#set({ notice: text });
    this.#timers.notice = this.ports.setTimeout(() => {
      this.#timers.notice = null;
      this.#set({ notice: null });
      this.ports.store.clearError();
    }, NOTICE_MS);
  }

  /** A store error fades like a notice. */
  errorShown(): void {
    if (this.#timers.notice !== null || !this.ports.store.get().error) return;
    this.#timers.notice = this.ports.setTimeout(() => {
      this.#timers.notice = null;
      this.ports.store.clearError();
      this.#refresh();
    }, NOTICE_MS);
  }

  goTo = (target: string | null): void => {
    this.#navigator.goTo(target);
    this.#refresh();
  };

  retry = (): void => this.#entry.retry();

  togglePanel = (panel: Panel): void => {
    const change = panelToggled(this.#snapshot, panel);
    this.#set(change);
    if (change.panel === "explore") void this.ports.store.refreshRooms();
  };

  closePanel = (): void => this.#set({ panel: null });

  toggleDaily = (): void => this.#set(dailyToggled(this.#snapshot));

  closeDaily = (): void => this.#set({ daily: false });

  /** Escape closes the daily panel, the dialogues, the side panels and those that fill the stage, and a piece's card. */
  escape = (): void => {
    if (!this.#shown) return;
    const change = escaped(this.#snapshot);
    if (change) this.#set(change);
  };

  /** What the screen shows of the world's events; what they send is screen-world's. */
  #worldEvent(event: WorldEvent): void {
    switch (event.type) {
      case "walked":
      case "warped":
      case "door":
        // the own cat moves: the music panel closes
        this.#closeMusic();
        return;
      case "decorate":
        this.decorateAt(event.x, event.y);
        return;
      case "inspected":
        this.inspect(event.piece);
        return;
      case "picked":
        this.usePiece(event.piece);
        return;
      case "zoomed":
        this.#set({ zoom: event.view });
        return;
      case "life":
        this.#set({ life: event.life });
        return;
      default:
        return;
    }
  }

  #closeMusic(): void {
    if (this.#snapshot.panel === "music") this.#set({ panel: null });
  }

  /** The beta welcome was closed (it keeps its own key): the rest of the first visit may follow. */
  welcomeClosed = (): void => {
    this.#welcomed.add(this.#session.ownId);
    this.#refresh();
    this.#openGuide();
  };

  createCat = (): void => {
    this.#catsMade.add(this.#session.ownId);
    writePref(gameCatMadeKey(this.#session.ownId), "1");
    this.#refresh();
    this.#openGuide();
  };

  toggleMuted = (): void => {
    const muted = !this.#snapshot.muted;
    this.ports.sounds.setMuted(muted);
    this.#set({ muted });
    const dungeon = placeFor(this.#snapshot.room)?.dungeon === true && this.#snapshot.entered;
    if (muted) this.ports.sounds.stopDungeonMusic();
    else if (dungeon) this.ports.sounds.startDungeonMusic();
  };

  dropCall = (): void => this.#set({ callCard: null });

  /** A changed look: the own cat shows it at once and the store saves it. */
  changeLook = (look: CatLook): void => {
    this.#world?.setLook(this.#session.ownId, look);
    void this.ports.store.saveLook(look);
  };

  setLetters = (letters: boolean): void => this.#set({ letters });

  // --- decorating and building ---

  toggleDecorating = (): void => this.#decor.toggle();

  pick = (kind: FurnitureKind): void => this.#decor.pick(kind);

  deselect = (): void => this.#decor.deselect();

  /** The pieces the user may change: the home's in the own cabin, the room's in builder mode. */
  editable(): RoomItem[] | null {
    return this.#decor.editable();
  }

  decorateAt(x: number, y: number): void {
    this.#decor.clickAt(x, y);
  }

  saveItems = (items: RoomItem[]): Promise<void> => this.#decor.save(items);

  resetPlace = (): void => this.#decor.resetPlace();

  // --- pieces, keepers and the story ---

  interactive(): readonly RoomItem[] {
    return this.#pieces.interactive();
  }

  usePiece(piece: RoomItem): void {
    this.#pieces.use(piece);
  }

  inspect(piece: RoomItem): void {
    this.#pieces.inspect(piece);
  }

  goAct(itemId: string): void {
    this.#pieces.goAct(itemId);
  }

  talkTo(keeper: RoomItem): void {
    this.#pieces.talkTo(keeper);
  }

  /** E and Space: acts on the hovered piece; answers whether something was done. */
  actNearby(talkOnly: boolean): boolean {
    return this.#pieces.actNearby(talkOnly);
  }

  // --- playing, speech and powers ---

  /** The instrument being played: the carried one, or the selected piece's while the panel is open. */
  playedInstrument(): InstrumentId | null {
    return this.#play.playedInstrument();
  }

  playCarried = (instrument: InstrumentId): void => this.#play.playCarried(instrument);

  powers(): readonly PowerId[] {
    return this.#play.powers();
  }

  castPower(power: PowerId): void {
    this.#play.castPower(power);
  }

  /** One note of the instrument being played, if the bucket has one. */
  sendNote(note: number): boolean {
    return this.#play.sendNote(note);
  }

  /** Speech: answers whether it was sent, so the box empties only then. */
  say(text: string): boolean {
    return this.#play.say(text);
  }

  /** A chat message of someone in the room, as a bubble: at most one per user every 4 s. */
  chatBubble(userId: string, text: string): void {
    this.#play.chatBubble(userId, text);
  }

  // --- keys ---

  get keysOn(): boolean {
    return this.#keys.on;
  }

  /** A key press; answers whether the screen used it (so the page's default is prevented). */
  keyDown(event: KeyLike): boolean {
    return this.#shown && this.#keys.down(event);
  }

  keyUp(event: Pick<KeyLike, "key">): void {
    this.#keys.up(event);
  }

  blur(): void {
    this.#keys.release(this.#world);
  }
}
