// The game screen's state and behaviour without React: the world of the room shown, its frames, the room's entry,
// the curtain, navigation, the first visit, and what the user's clicks and keys do. The view renders the snapshot
// and calls the actions; the session's values come in through `setSession`.
import type { GatewayStatus } from "../../core/gateway-client.ts";
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
import { furnitureCatalog, powersOf } from "../core/catalogues.ts";
import type { FurnitureKind, InstrumentId, PowerId } from "../core/enums.ts";
import { LOBBY_ID, placeFor } from "../core/places.ts";
import { CARRIED_PREFIX, type CatLook, type GameHome, type Party, type RoomItem } from "../core/records.ts";
import { kindCounts, validateRoomItems } from "../core/rules.ts";
import { currentStep, noteStoneAt, openedGates, storyOpened, storyTargets } from "../core/story.ts";
import type { GamePartyFrame, GamePayload, GameRoomFrame } from "../protocol/frames.ts";
import { CurtainTimer, Navigator } from "./navigation.ts";
import { bossEvent, reactToArenaFrame } from "./screen-arena.ts";
import { ScreenParty } from "./screen-party.ts";
import { RoomEntry } from "../room/room-entry.ts";
import { emptyRoomView, isInstrumentMuted, reactToRoomFrame, type RoomView } from "../room/room-frames.ts";
import type { GameStore } from "../store/game-store.ts";
import type { GameSounds } from "../sounds/game-sounds.ts";
import { ArenaLayer } from "../fight/arena-layer.ts";
import { framePresenter } from "../render/frame-presenter.ts";
import { GameWorld, type WorldOptions, type ZoomView } from "../world/game-world.ts";
import { noteLabel } from "../world/overlay.ts";
import { decorateClick, powerOfSlot, RoomKeys, type DecorSelection, type KeyLike } from "./room-input.ts";
import {
  BubbleThrottle,
  CANVAS_MARGIN,
  firstVisit,
  interactionOf,
  keeperToMark,
  nearbyPiece,
  NoteBucket,
  NOTICE_MS,
  PENDING_MS,
  powerReady,
  REACH,
  SPEECH_CUT,
  STORY_REACH,
  strikeSeed,
  type FirstVisit,
} from "./screen-rules.ts";

export type Panel =
  | "music"
  | "station"
  | "inspect"
  | "stand"
  | "cat"
  | "bag"
  | "quests"
  | "party"
  | "shop"
  | "explore"
  | "news";

export interface ScreenSnapshot {
  room: string;
  view: RoomView;
  entered: boolean;
  /** The failure text the curtain shows with its retry, or none. */
  failed: string | null;
  status: string | null;
  zoom: ZoomView;
  panel: Panel | null;
  decorating: boolean;
  selection: DecorSelection;
  selectedId: string | null;
  carried: InstrumentId | null;
  notice: string | null;
  historyShown: boolean;
  /** The daily reward panel is open. */
  daily: boolean;
  curtain: { shown: boolean; since: number };
  navTarget: string | null;
  hovered: RoomItem | null;
  keeper: string | null;
  visit: FirstVisit;
  muted: boolean;
  callCard: GamePayload<"party:called"> | null;
  castAt: Partial<Record<PowerId, number>>;
  /** The own cat's life in an arena. */
  life: number;
  /** The boss's life while one is up. */
  boss: { life: number; max: number } | null;
  /** The arena's stage, whether it is cleared, its monsters and whether a boss is up. */
  arena: { stage: number; cleared: boolean; count: number; bossUp: boolean };
  /** Note names in letters instead of solfège. */
  letters: boolean;
  world: GameWorld | null;
}

const prefersReducedMotion = (): boolean =>
  typeof matchMedia === "function" && matchMedia("(prefers-reduced-motion: reduce)").matches;

export interface ScreenPorts {
  send(frame: OutgoingFrame): boolean;
  subscribeRoom(listener: (frame: GameRoomFrame) => void): () => void;
  subscribeParty(listener: (frame: GamePartyFrame) => void): () => void;
  store: GameStore;
  sounds: GameSounds;
  /** The story switch. */
  story: boolean;
  partyWidget: { enabled: boolean; emit(visible: boolean): void };
  now(): number;
  random?(): number;
  makeWorld?(options: WorldOptions): GameWorld;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(timer: unknown): void;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(timer: unknown): void;
}

export interface SessionInputs {
  ownId: string;
  status: GatewayStatus;
  festive: boolean;
}

interface Pending {
  itemId: string;
  until: number;
}

interface Stage {
  canvas: HTMLCanvasElement;
  overlay: HTMLElement;
  size(): { width: number; height: number };
}

export class GameScreen {
  #snapshot: ScreenSnapshot;
  readonly #listeners = new Set<() => void>();
  readonly #entry: RoomEntry;
  readonly #navigator: Navigator;
  readonly #curtain: CurtainTimer;
  readonly #keys = new RoomKeys();
  readonly #bucket = new NoteBucket();
  readonly #throttle = new BubbleThrottle();
  /** The party and story frames, and what the user asks of the party. */
  readonly party: ScreenParty;
  #session: SessionInputs = { ownId: "", status: "offline", festive: false };
  #stage: Stage | null = null;
  #world: GameWorld | null = null;
  #arena: ArenaLayer | null = null;
  #worldKey = "";
  #unsubscribeRoom: (() => void) | null = null;
  #unsubscribeStore: (() => void) | null = null;
  #timers = {
    notice: null as unknown,
    nearby: null as unknown,
    story: null as unknown,
  };
  #pendingKeeper: Pending | null = null;
  #pendingStory: Pending | null = null;
  #signpostTalked = false;
  #catCreated = false;
  #lastPlaceSave = 0;
  #home: GameHome | null = null;
  #party: Party | null = null;
  #guideOpened = false;

  constructor(private readonly ports: ScreenPorts) {
    this.#snapshot = {
      room: "",
      view: emptyRoomView(""),
      entered: false,
      failed: null,
      status: null,
      zoom: { scale: 2, min: 1, max: 6, fit: 2 },
      panel: null,
      decorating: false,
      selection: null,
      selectedId: null,
      carried: null,
      notice: null,
      historyShown: false,
      daily: false,
      curtain: { shown: true, since: ports.now() },
      navTarget: null,
      hovered: null,
      keeper: null,
      visit: null,
      muted: ports.sounds.isMuted(),
      callCard: null,
      castAt: {},
      life: 100,
      boss: null,
      arena: { stage: 0, cleared: false, count: 0, bossUp: false },
      letters: false,
      world: null,
    };
    this.#entry = new RoomEntry({
      send: (frame) => ports.send(frame),
      changed: () => this.#refresh(),
      setTimer: (callback, ms) => ports.setTimeout(callback, ms),
      clearTimer: (timer) => ports.clearTimeout(timer),
    });
    this.party = new ScreenParty({
      send: (frame) => ports.send(frame),
      subscribe: (listener) => ports.subscribeParty(listener),
      store: ports.store,
      sounds: ports.sounds,
      partyWidget: ports.partyWidget,
      visit: (ownerId) => {
        ports.store.visit(ownerId);
        this.#syncRoom();
      },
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
      setTimer: (callback, ms) => ports.setTimeout(callback, ms),
      clearTimer: (timer) => ports.clearTimeout(timer),
    });
    this.#navigator = new Navigator({
      ownId: () => this.#session.ownId,
      room: () => this.#snapshot.room,
      home: () => this.#home,
      notice: (text) => this.notify(text),
      begin: (target) => {
        this.#set({ panel: null, navTarget: target, curtain: { shown: true, since: ports.now() } });
      },
      visit: (ownerId) => {
        ports.store.visit(ownerId);
        this.#syncRoom();
      },
      setTimer: (callback, ms) => ports.setTimeout(callback, ms),
      clearTimer: (timer) => ports.clearTimeout(timer),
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
      catCreated: this.#catCreated,
      signpostTalked: this.#signpostTalked,
    });
    this.#curtainTimer();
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
      const mark = keeperToMark(room, home, this.#signpostTalked);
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
    const options: WorldOptions = {
      canvas: stage.canvas,
      surface: framePresenter(stage.canvas),
      overlay: stage.overlay,
      selfId: ownId,
      festive,
      seed: room,
      onWalk: (x, y) => {
        this.#closeMusic();
        this.ports.send({ t: "dravon:move", d: { x, y } });
      },
      onWarp: (x, y) => {
        this.#closeMusic();
        this.ports.send({ t: "dravon:move", d: { x, y, warp: true } });
        this.ports.sounds.warpSound(true);
      },
      onDoor: (x, y) => {
        this.#closeMusic();
        this.ports.send({ t: "dravon:move", d: { x, y, door: true } });
      },
      onDecorate: (x, y) => this.decorateAt(x, y),
      onInspect: (piece) => this.inspect(piece),
      onUse: (piece) => this.usePiece(piece),
      onZoom: (zoom) => this.#set({ zoom }),
      onHit: (hits) => this.ports.send({ t: "arena:hit", d: { hits } }),
      onLife: (life) => this.#set({ life }),
      onFall: (x, y) => {
        this.ports.send({ t: "dravon:move", d: { x, y, door: true } });
        this.notify("Seu gato caiu! Voltou pra entrada, inteiro de novo.");
      },
      onGate: () => this.ports.send({ t: "arena:advance", d: {} }),
      onBoss: (event) => bossEvent(event, this.ports.sounds, (text) => this.notify(text)),
    };
    const world = this.ports.makeWorld ? this.ports.makeWorld(options) : new GameWorld(options);
    this.#world = world;
    const place = placeFor(room);
    world.setDanger(place?.arena === true);
    world.setDoorless(place?.doorless === true);
    if (place?.arena) {
      const view = world.fightView();
      const arena = new ArenaLayer({
        world: view,
        selfId: ownId,
        now: view.now,
        random: this.ports.random ?? Math.random,
        reducedMotion: prefersReducedMotion,
        events: options,
      });
      arena.setDanger(true);
      world.setFightLayer(arena);
      this.#arena = arena;
    }
    world.setParty(this.#party ? this.#party.members.map((m) => m.userId) : []);
    this.#applyStory();
    this.resize();
    this.#unsubscribeRoom = this.ports.subscribeRoom((frame) => this.#roomFrame(frame));
    this.#timers.nearby = this.ports.setInterval(() => this.#nearbyCheck(), 160);
    this.#timers.story = this.ports.setInterval(() => this.#storyCheck(), 400);
    this.#set({
      world,
      view: emptyRoomView(room),
      life: 100,
      boss: null,
      arena: { stage: 0, cleared: false, count: 0, bossUp: false },
    });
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
    const command = this.#keys.release();
    if (command) world.steer(0, 0);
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
      sounds: { warpSound: sounds.warpSound, playNote: sounds.playNote, powerSound: sounds.powerSound },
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
    const place = placeFor(this.#snapshot.room);
    if (place?.dungeon && !this.#snapshot.muted) this.ports.sounds.startDungeonMusic();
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
    this.#openDialogue(guide);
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
    const open = this.#snapshot.panel === panel ? null : panel;
    // the daily panel would cover the panel's top left
    this.#set({ panel: open, daily: open ? false : this.#snapshot.daily });
    if (open === "explore") void this.ports.store.refreshRooms();
  };

  closePanel = (): void => this.#set({ panel: null });

  toggleDaily = (): void => {
    const daily = !this.#snapshot.daily;
    const panel = this.#snapshot.panel;
    const fills = panel === "shop" || panel === "explore" || panel === "news";
    this.#set({ daily, panel: daily && fills ? null : panel });
  };

  closeDaily = (): void => this.#set({ daily: false });

  /** Escape closes the daily panel, the dialogues and the panels that fill the stage, and a piece's card. */
  escape = (): void => {
    const panel = this.#snapshot.panel;
    if (this.#snapshot.daily) this.#set({ daily: false });
    else if (
      panel === "stand" ||
      panel === "shop" ||
      panel === "explore" ||
      panel === "news" ||
      panel === "inspect"
    )
      this.#set({ panel: null });
  };

  #closeMusic(): void {
    if (this.#snapshot.panel === "music") this.#set({ panel: null });
  }

  toggleDecorating = (): void => {
    const decorating = !this.#snapshot.decorating;
    this.#set({ decorating, selection: null, panel: null });
    this.#applyDecorating();
  };

  pick = (kind: FurnitureKind): void => {
    const s = this.#snapshot.selection;
    this.#set({ selection: s && "kind" in s && s.kind === kind ? null : { kind } });
    this.#applyDecorating();
  };

  deselect = (): void => {
    this.#set({ selection: null });
    this.#applyDecorating();
  };

  #applyDecorating(): void {
    const { decorating, selection } = this.#snapshot;
    const decoratable = this.mine || this.builderMode;
    this.#world?.setDecorating(
      decorating && decoratable,
      selection && "id" in selection ? selection.id : null,
      selection && "kind" in selection ? selection.kind : null,
    );
  }

  createCat = (): void => {
    this.#catCreated = true;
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

  /** The instrument being played: the carried one, or the selected piece's while the panel is open. */
  playedInstrument(): InstrumentId | null {
    const { carried, selectedId, panel, view } = this.#snapshot;
    if (panel !== "music") return null;
    if (carried) return carried;
    const piece = selectedId ? view.items.find((item) => item.id === selectedId) : undefined;
    return (piece && furnitureCatalog[piece.kind].instrument) || null;
  }

  playCarried = (instrument: InstrumentId): void => {
    this.ports.sounds.unlock();
    this.#set({ selectedId: null, carried: instrument, panel: "music" });
  };

  // --- decorating and building ---

  /** The pieces the user may change: the home's in the own cabin, the room's in builder mode. */
  editable(): RoomItem[] | null {
    if (this.mine) return this.#home?.items ?? null;
    return this.builderMode ? this.#snapshot.view.items : null;
  }

  #validate(items: readonly RoomItem[]): boolean {
    const view = this.#snapshot.view;
    if (this.mine) {
      const home = this.#home;
      return !!home && validateRoomItems(items, home.inventory, home.layout, false, view.land) === null;
    }
    return validateRoomItems(items, kindCounts(items), view.layout ?? "cozy", true, view.land) === null;
  }

  decorateAt(x: number, y: number): void {
    const outcome = decorateClick(this.#snapshot.selection, x, y, {
      items: this.editable(),
      home: this.mine ? this.#home : null,
      now: Date.now(),
      random: this.ports.random,
      validate: (items) => this.#validate(items),
    });
    this.#set({ selection: outcome.selection });
    this.#applyDecorating();
    if (outcome.notice) this.notify(outcome.notice);
    if (outcome.save) void this.saveItems(outcome.save);
  }

  saveItems = async (items: RoomItem[]): Promise<void> => {
    if (this.mine) {
      await this.ports.store.saveRoom(items);
      return;
    }
    const room = this.#snapshot.room;
    const save = ++this.#lastPlaceSave;
    this.#world?.setItems(items);
    const ok = await this.ports.store.savePlace(room, items);
    // only the newest save puts back, and what it puts back is what the service last sent for the room
    if (!ok && save === this.#lastPlaceSave && room === this.#snapshot.room)
      this.#world?.setItems(this.#snapshot.view.items);
  };

  resetPlace = (): void => {
    this.#set({ selection: null });
    this.#applyDecorating();
    void this.ports.store.resetPlace(this.#snapshot.room);
  };

  // --- pieces, keepers and the story ---

  interactive(): readonly RoomItem[] {
    return this.mine ? (this.#home?.items ?? []) : this.#snapshot.view.items;
  }

  #besideAndWalk(itemId: string): void {
    const world = this.#world;
    const beside = world?.besideFor(itemId);
    if (beside) world!.walkSelf(beside.x, beside.y);
  }

  usePiece(piece: RoomItem): void {
    this.#set({ selectedId: piece.id, carried: null });
    if (furnitureCatalog[piece.kind].instrument) {
      this.#besideAndWalk(piece.id);
      this.ports.sounds.unlock();
      this.#set({ panel: "music" });
    } else this.#set({ panel: "station" });
  }

  inspect(piece: RoomItem): void {
    const room = this.#snapshot.room;
    const stone = noteStoneAt(room, piece.id);
    if (stone) {
      this.ports.sounds.unlock();
      this.ports.sounds.playNote(stone.instrument, stone.note, true);
      const order = ["primeira", "segunda", "terceira"][stone.order] ?? "outra";
      this.notify(`A ${order} pedra canta: ${noteLabel(stone.instrument, stone.note)}`);
      const step = this.#home ? currentStep(this.#home.story) : null;
      if (this.ports.story && step?.kind === "touch" && step.place === room && step.items?.includes(piece.id))
        this.goAct(piece.id);
      return;
    }
    const stand = furnitureCatalog[piece.kind].stand;
    if (stand) {
      const keeper = this.#snapshot.view.items.find(
        (item) => furnitureCatalog[item.kind].npc && furnitureCatalog[item.kind].stand === stand,
      );
      if (keeper) this.talkTo(keeper);
      return;
    }
    this.#set({ selectedId: piece.id, panel: "inspect" });
  }

  goAct(itemId: string): void {
    this.#besideAndWalk(itemId);
    this.#pendingStory = { itemId, until: this.ports.now() + PENDING_MS };
  }

  talkTo(keeper: RoomItem): void {
    const at = this.#world?.selfPosition();
    if (at && Math.hypot(keeper.x - at.x, keeper.y - at.y) <= REACH) {
      this.#openDialogue(keeper);
      return;
    }
    this.#besideAndWalk(keeper.id);
    this.#pendingKeeper = { itemId: keeper.id, until: this.ports.now() + PENDING_MS };
  }

  #openDialogue(keeper: RoomItem): void {
    this.#pendingKeeper = null;
    if (keeper.kind === "npcguide") this.#signpostTalked = true;
    this.#set({ selectedId: keeper.id, keeper: keeper.id, panel: "stand" });
    this.#applyStory();
  }

  #nearbyCheck(): void {
    const world = this.#world;
    if (!world || !this.#snapshot.entered) return;
    const items = this.interactive();
    if (items.length === 0) return;
    const near = nearbyPiece(items, world.selfPosition());
    if (near?.id !== this.#snapshot.hovered?.id) this.#set({ hovered: near });
    const pending = this.#pendingKeeper;
    if (pending && pending.until < this.ports.now()) this.#pendingKeeper = null;
    else if (pending) {
      // the keeper walked to opens its dialogue once in reach, even when a bench or a lamp is nearer
      const keeper = items.find((item) => item.id === pending.itemId);
      const at = world.selfPosition();
      if (keeper && at && Math.hypot(keeper.x - at.x, keeper.y - at.y) <= REACH) this.#openDialogue(keeper);
    }
  }

  #storyCheck(): void {
    const world = this.#world;
    if (!world || !this.#snapshot.entered || !this.ports.story) return;
    const at = world.selfPosition();
    if (!at) return;
    const now = this.ports.now();
    const ids: string[] = [];
    const target = this.#pendingStory;
    if (target && target.until >= now) ids.push(target.itemId);
    else this.#pendingStory = null;
    const step = this.#home ? currentStep(this.#home.story) : null;
    if (step?.kind === "reach" && step.place === this.#snapshot.room && step.item) ids.push(step.item);
    for (const id of new Set(ids)) {
      const piece = this.#snapshot.view.items.find((item) => item.id === id);
      if (!piece || Math.hypot(piece.x - at.x, piece.y - at.y) > STORY_REACH) continue;
      this.ports.send({ t: "story:at", d: { itemId: id } });
      if (this.#pendingStory?.itemId === id) this.#pendingStory = null;
    }
  }

  /** E and Space: acts on the hovered piece; answers whether something was done. */
  actNearby(talkOnly: boolean): boolean {
    const piece = this.#snapshot.hovered;
    if (!piece) return false;
    const kind = interactionOf(piece);
    if (talkOnly && kind !== "talk") return false;
    switch (kind) {
      case "talk":
        this.#openDialogue(piece);
        return true;
      case "sit":
        this.#world?.walkSelf(piece.x, piece.y);
        return true;
      case "light":
        this.ports.send({ t: "dravon:light", d: { itemId: piece.id } });
        return true;
      case "play":
      case "use":
        this.usePiece(piece);
        return true;
      default:
        return false;
    }
  }

  powers(): readonly PowerId[] {
    return powersOf(this.#home?.look);
  }

  castPower(power: PowerId): void {
    const now = this.ports.now();
    if (!powerReady(power, this.#snapshot.castAt[power], now)) return;
    const seed = strikeSeed(this.ports.random);
    if (!this.#world?.cast(this.#session.ownId, power, seed)) return;
    this.#set({ castAt: { ...this.#snapshot.castAt, [power]: now } });
    this.ports.sounds.powerSound(power, true);
    this.ports.send({ t: "dravon:strike", d: { power, seed } });
  }

  /** One note of the instrument being played, if the bucket has one. */
  sendNote(note: number): boolean {
    const { carried, selectedId, panel, view } = this.#snapshot;
    const piece =
      panel === "music" && selectedId ? view.items.find((item) => item.id === selectedId) : undefined;
    const instrument = carried ?? (piece ? furnitureCatalog[piece.kind].instrument : undefined);
    if (!instrument) return false;
    const itemId = carried ? CARRIED_PREFIX + carried : piece!.id;
    if (!this.#bucket.take(this.ports.now())) return false;
    this.ports.sounds.playNote(instrument, note, true);
    this.#world?.note(this.#session.ownId, itemId, instrument, note);
    this.ports.send({ t: "dravon:play", d: { itemId, note } });
    return true;
  }

  /** Speech: answers whether it was sent, so the box empties only then. */
  say(text: string): boolean {
    const trimmed = text.trim();
    if (!trimmed) return false;
    return this.ports.send({ t: "dravon:say", d: { text: trimmed.slice(0, SPEECH_CUT) } });
  }

  /** A chat message of someone in the room, as a bubble: at most one per user every 4 s. */
  chatBubble(userId: string, text: string): void {
    if (!this.#world || !this.#snapshot.entered) return;
    if (!this.#throttle.allow(userId, this.ports.now())) return;
    this.#world.say(userId, text.slice(0, 120));
  }

  // --- keys ---

  get keysOn(): boolean {
    const s = this.#snapshot;
    return (
      s.entered && !s.decorating && s.panel !== "music" && s.panel !== "stand" && s.visit !== "create-cat"
    );
  }

  /** A key press; answers whether the screen used it (so the page's default is prevented). */
  keyDown(event: KeyLike): boolean {
    if (!this.keysOn) return false;
    const command = this.#keys.down(event);
    if (!command) return false;
    const world = this.#world;
    switch (command.kind) {
      case "steer":
        world?.steer(command.x, command.y);
        return true;
      case "act":
        if (!this.actNearby(false)) world?.useDoor();
        return true;
      case "history":
        this.#set({ historyShown: this.#snapshot.view.chat.length > 0 });
        return true;
      case "speak":
        return true;
      case "inventory":
        this.togglePanel("bag");
        return true;
      case "power": {
        const power = powerOfSlot(this.powers(), command.slot);
        if (power) this.castPower(power);
        return true;
      }
      case "space": {
        const powers = this.powers();
        if (!this.#snapshot.hovered && powers.length === 0) return false;
        if (!this.actNearby(true) && powers[0]) this.castPower(powers[0]);
        return true;
      }
    }
  }

  keyUp(event: Pick<KeyLike, "key">): void {
    const command = this.#keys.up(event);
    if (!command) return;
    if (command.kind === "steer") this.#world?.steer(command.x, command.y);
    if (command.kind === "history") this.#set({ historyShown: false });
  }

  blur(): void {
    if (this.#keys.release()) this.#world?.steer(0, 0);
  }
}
