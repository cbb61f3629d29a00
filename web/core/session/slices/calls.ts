// The user's calls: the voice room they are in, their microphone and speakers, everyone's voice states, rings of
// conversation calls, streams and their viewers, native screen sharing, keybinds, and what the native half shows of
// it all (tray, process boost, capture protection).
import { ApiError } from "../../api-error.ts";
import { ignoreFailure } from "../../failures.ts";
import type { ReadyPayload, ServerPayload } from "../../gateway-messages.ts";
import type { Bind, KeybindAction, Keybinds } from "../../keybind-types.ts";
import type { VoiceState } from "../../records.ts";
import type { CallDeps, KeybindRegistration, TrayStatus } from "../calls.ts";
import { Slice, type SliceContext } from "../slice.ts";
import { initialCalls, outOfRoom, without, type CallsState, type ShareLostCause } from "../state.ts";

export const STREAM_GRACE_MS = 10_000;
export const REPLACE_WAIT_MS = 3_000;
export const LATENCY_POLL_MS = 2_000;
/**
 * A conversation call nobody else is in ends once the other side has stopped ringing: the ring's own 30 s, which
 * start when the call reaches that side, and the time an answer given at the last ring takes to join and be seen.
 */
export const UNANSWERED_CALL_MS = 45_000;

export const JOIN_FAILED = "Não deu para entrar na sala. Tente de novo.";

/** The service's own words for a refused room token; the media connection's errors are not the user's language. */
const joinFailureText = (error: unknown): string => (error instanceof ApiError ? error.message : JOIN_FAILED);

export const RINGING_BODY = "Abra a conversa e toque em Entrar na chamada.";
export const TAKEOVER_TITLE = "Chamada em outro aparelho";
export const TAKEOVER_MESSAGE =
  "Você entrou na chamada por outro aparelho, então saímos da sala aqui. Só dá para estar em uma chamada por vez.";

interface StateOverrides {
  muted?: boolean;
  deafened?: boolean;
  sharing?: boolean;
}

/**
 * What a native share's end reason says ended it: the room that lost its connection or put the share out
 * ("disconnected:…"), or whose events stopped, is the connection; anything else is taken for the capture.
 */
export function nativeEndCause(reason: string): ShareLostCause {
  return reason.startsWith("disconnected:") || reason === "events-closed" ? "connection" : "capture";
}

export class CallsSlice extends Slice<CallsState> {
  readonly #calls: CallDeps;
  readonly #graceTimers = new Map<string, ReturnType<typeof setTimeout>>();
  #latencyTimer: ReturnType<typeof setInterval> | null = null;
  #aloneTimer: ReturnType<typeof setTimeout> | null = null;
  /** Set while a replaced native share is being stopped: its end lets the new one start. */
  #replaceWaiter: (() => void) | null = null;
  // Every native share that ran ends with exactly one end event, and the ones this page stopped end first, in
  // the order they were stopped. So the next ends still owed by stopped shares belong to them, whatever their
  // reason, and a late one is not taken for the end of the share running now.
  #nativeRunning = false;
  #endsOwed = 0;
  #mutedForTest = false;
  #registration: KeybindRegistration | null = null;
  #registrations = 0;
  // What the native half shows at the program's start; only changes from it are sent.
  #sentTray: TrayStatus = "idle";
  #sentBoost = false;
  #sentProtection = false;

  constructor(context: SliceContext) {
    const calls = context.deps.calls;
    super(
      context,
      initialCalls({
        noiseMode: calls.settings.noiseMode(),
        micGate: calls.settings.micGate(),
        keybinds: calls.keybinds.load(),
      }),
    );
    this.#calls = calls;
    const gw = this.deps.gateway;
    gw.on("voiceState", (payload) => this.onVoiceState(payload));
    gw.on("streamViewer", (payload) => this.onStreamViewer(payload));
  }

  /**
   * Hears the engine and the native half; once, from the session's start, so that only the store the page keeps
   * (not one a render threw away) takes the one engine's events.
   */
  attach(): void {
    const calls = this.#calls;
    const { engine } = calls;
    engine.on("connected", (roomId) => this.onConnected(roomId));
    // The last round-trip time says nothing of a room out of reach.
    engine.on("reconnecting", () => this.set({ mediaReconnecting: true, latencyMs: 0 }));
    engine.on("reconnected", (roomId) => this.onConnected(roomId));
    engine.on("disconnected", (reason) => this.onDisconnected(reason));
    engine.on("shareEnded", () => {
      this.set({ sharing: false, shareLost: true, shareLostCause: "capture" });
      this.#calls.sounds.play("shareStop");
      this.publishState({ sharing: false });
    });
    engine.on("speakingChanged", (ids) => this.set({ speakingIds: new Set(ids) }));
    engine.on("roomChanged", () => this.set({ sharing: engine.isSharing(), cameraOn: engine.isCameraOn() }));
    engine.on("audioBlocked", (blocked) => this.set({ audioBlocked: blocked }));
    engine.on("latency", (ms) => this.set({ latencyMs: ms }));

    void calls.native
      .onNativeShareEnded((reason) => this.onNativeShareEnded(reason))
      .catch(ignoreFailure("without the end event a native share only ends when the user stops it"));
  }

  private get engine() {
    return this.#calls.engine;
  }

  private get settings() {
    return this.#calls.settings;
  }

  readonly actions = {
    leaveRoom: (): Promise<void> => this.engine.leave(),

    toggleMute: (): void => {
      const s = this.getState();
      if (s.selfDeafened) {
        this.setVoice(false, false, "undeafen");
        return;
      }
      const muted = !s.selfMuted;
      this.setVoice(muted, false, muted ? "mute" : "unmute");
    },

    toggleDeafen: (): void => {
      const deafened = !this.getState().selfDeafened;
      this.setVoice(deafened, deafened, deafened ? "deafen" : "undeafen");
    },

    watchStream: (sharerId: string, watching: boolean): void => {
      this.engine.watchStream(sharerId, watching);
      this.set({ watchingIds: new Set(this.engine.watchedIds()) });
      this.deps.gateway.send({ t: "stream:watch", d: { sharerId, watching } });
    },

    requestWatch: (roomId: string, sharerId: string): void =>
      this.set({ pendingWatch: { roomId, sharerId } }),
    clearPendingWatch: (): void => this.set({ pendingWatch: null }),

    toggleScreenShare: async (): Promise<void> => {
      if (this.engine.isSharing()) {
        await this.engine.stopScreenShare();
        this.set({ sharing: false, viewers: {} });
        this.publishState({ sharing: false });
        return;
      }
      await this.#calls.native.focusWindow().catch(ignoreFailure("the picker opens behind, but still opens"));
      if (await this.engine.startScreenShare()) {
        this.set({ sharing: true, shareLost: false });
        this.publishState({ sharing: true });
      }
    },

    switchShareSource: async (): Promise<void> => {
      await this.#calls.native.focusWindow().catch(ignoreFailure("the picker opens behind, but still opens"));
      this.set({ sharing: await this.engine.switchShareSource() });
      this.publishState();
    },

    startNativeShare: (
      monitorIndex: number,
      width: number,
      height: number,
      fps: number,
      audio: boolean,
      windowHwnd: string | null = null,
      replace = false,
    ): Promise<boolean> =>
      this.startNativeShare({ monitorIndex, width, height, fps, audio, windowHwnd, replace }),

    stopNativeShare: async (): Promise<void> => {
      this.oweNativeEnd();
      await this.#calls.native
        .stopNativeShare()
        .catch(ignoreFailure("the share is counted as off either way"));
      this.set({ nativeSharing: false });
      this.publishState({ sharing: false });
      this.#calls.sounds.play("shareStop");
    },

    stopSharing: async (): Promise<void> => {
      if (this.getState().nativeSharing) await this.actions.stopNativeShare();
      else if (this.engine.isSharing()) await this.actions.toggleScreenShare();
    },

    toggleCamera: async (): Promise<void> => {
      this.set({ cameraOn: await this.engine.setCamera(!this.getState().cameraOn) });
    },

    setAudioDevice: (kind: "audioinput" | "audiooutput", deviceId: string): Promise<void> =>
      this.settings.setAudioDevice(kind, deviceId),
    getUserVolume: (userId: string): number => this.settings.getUserVolume(userId),
    setUserVolume: (userId: string, gain: number): void => this.settings.setUserVolume(userId, gain),
    getStreamVolume: (sharerId: string): number => this.settings.getStreamVolume(sharerId),
    setStreamVolume: (sharerId: string, gain: number): void => this.settings.setStreamVolume(sharerId, gain),

    setNoiseMode: (mode: string): void => {
      this.set({ noiseMode: mode });
      this.settings.setNoiseMode(mode);
    },
    setMicGate: (settings: unknown): void => {
      this.set({ micGate: settings });
      this.settings.setMicGate(settings);
    },

    startMicTest: async (): Promise<void> => {
      const s = this.getState();
      if (this.engine.roomId !== null && !s.selfMuted && !s.selfDeafened) {
        this.actions.toggleMute();
        this.#mutedForTest = true;
      }
      const started = await this.settings.startMicTest().catch(() => false);
      if (started) {
        this.set({ micTesting: true });
        return;
      }
      if (this.#mutedForTest && this.getState().selfMuted) this.actions.toggleMute();
      this.#mutedForTest = false;
    },

    stopMicTest: (): void => {
      this.settings.stopMicTest();
      this.set({ micTesting: false });
      const s = this.getState();
      if (this.#mutedForTest && s.selfMuted && !s.selfDeafened) this.actions.toggleMute();
      this.#mutedForTest = false;
    },

    dismissShareLost: (): void => this.set({ shareLost: false }),

    setKeybind: (action: KeybindAction, bind: Bind | null): void => {
      const keybinds: Keybinds = { ...this.getState().keybinds };
      if (bind) keybinds[action] = bind;
      else delete keybinds[action];
      this.#calls.keybinds.save(keybinds);
      this.set({ keybinds });
      void this.registerKeybinds();
    },
  };

  // --- joining, for the root's flow ---

  /**
   * The engine joins unless it is in that room or a join is under way; the ring stops either way. A failure is
   * kept for the room's view to show, and passed on.
   */
  async join(roomId: string): Promise<void> {
    this.#calls.sounds.stopRing();
    if (this.engine.roomId === roomId || this.getState().joiningRoomId !== null) return;
    this.set({ joiningRoomId: roomId, joinFailure: null });
    try {
      await this.engine.join(roomId);
      this.set({ joiningRoomId: null });
    } catch (error) {
      this.set({ joiningRoomId: null, joinFailure: { roomId, text: joinFailureText(error) } });
      throw error;
    }
  }

  /** A moderator's mute or unmute: the user's own state follows, and the service hears it back. */
  forcedMute(muted: boolean): void {
    this.set({ selfMuted: muted });
    this.#calls.sounds.play(muted ? "mute" : "unmute");
    void this.engine.setVoice(muted, this.getState().selfDeafened);
    this.publishState();
  }

  takenOver(): void {
    void this.engine.leave("takeover");
    this.#calls.alert(TAKEOVER_TITLE, TAKEOVER_MESSAGE);
  }

  // --- the voice state the service keeps of the user ---

  private setVoice(
    muted: boolean,
    deafened: boolean,
    sound: "mute" | "unmute" | "deafen" | "undeafen",
  ): void {
    this.set({ selfMuted: muted, selfDeafened: deafened });
    this.#calls.sounds.play(sound);
    void this.engine.setVoice(muted, deafened);
    this.publishState({ muted, deafened });
  }

  /** Sends the user's state and shows it at once; nothing without a user or outside a room. */
  publishState(over: StateOverrides = {}): void {
    const user = this.view().user;
    const roomId = this.engine.roomId;
    if (!user || roomId === null) return;
    const s = this.getState();
    const d = {
      muted: over.muted ?? s.selfMuted,
      deafened: over.deafened ?? s.selfDeafened,
      sharing: over.sharing ?? (this.engine.isSharing() || s.nativeSharing),
    };
    this.deps.gateway.send({ t: "voice:state", d });
    this.set((st) => ({ voiceStates: { ...st.voiceStates, [user.id]: { userId: user.id, roomId, ...d } } }));
  }

  private onConnected(roomId: string): void {
    this.set({ connectedRoomId: roomId, mediaReconnecting: false });
    // The call's connection is through, so the network is: a gateway waiting out its back-off comes back now.
    this.deps.gateway.retryNow();
    this.deps.gateway.send({ t: "voice:join", d: { roomId } });
    this.publishState();
    this.watchAlone();
  }

  /** The user is alone in a conversation call: nobody answered, was ringing, or the other side hung up. */
  private aloneInCall(): boolean {
    const roomId = this.getState().connectedRoomId;
    if (roomId === null || !this.view().dms.some((d) => d.id === roomId)) return false;
    const me = this.view().user?.id;
    return !Object.values(this.getState().voiceStates).some((v) => v.userId !== me && v.roomId === roomId);
  }

  // A call the other side never answers (its ring stopped after 30 s, or do-not-disturb kept it silent) would
  // otherwise keep the caller in the room, shown to the other side as a call to join, until they hang up.
  private watchAlone(): void {
    if (!this.aloneInCall()) {
      if (this.#aloneTimer !== null) clearTimeout(this.#aloneTimer);
      this.#aloneTimer = null;
      return;
    }
    if (this.#aloneTimer !== null) return;
    const roomId = this.getState().connectedRoomId;
    this.#aloneTimer = setTimeout(() => {
      this.#aloneTimer = null;
      if (this.aloneInCall() && this.getState().connectedRoomId === roomId)
        void this.engine.leave().catch(ignoreFailure("the engine reports its own leave failures"));
    }, UNANSWERED_CALL_MS);
  }

  private onDisconnected(reason: string | null): void {
    const userId = this.view().user?.id;
    for (const timer of this.#graceTimers.values()) clearTimeout(timer);
    this.#graceTimers.clear();
    this.set((s) => ({
      ...outOfRoom(),
      voiceStates: userId ? without(s.voiceStates, userId) : s.voiceStates,
    }));
    this.oweNativeEnd();
    void this.#calls.native.stopNativeShare().catch(ignoreFailure("no native share may have been running"));
    if (reason !== "takeover") this.deps.gateway.send({ t: "voice:leave", d: {} });
    this.watchAlone();
  }

  private onVoiceState(v: VoiceState): void {
    const me = this.view().user?.id;
    if (v.userId === me && this.engine.roomId !== null) return;
    const s = this.getState();
    const before = s.voiceStates[v.userId];
    const here = s.connectedRoomId;
    const sounds = this.#calls.sounds;

    const dm = v.roomId === null ? undefined : this.view().dms.find((d) => d.id === v.roomId);
    if (dm && v.userId !== me && before?.roomId !== v.roomId && here !== v.roomId) {
      if (this.view().myStatus === "dnd") sounds.play("dm");
      else {
        const roomId = dm.id;
        sounds.startRing(() => {
          const now = this.getState();
          return now.connectedRoomId !== roomId && now.voiceStates[v.userId]?.roomId === roomId;
        });
        this.deps.notify({
          title: `${dm.other.name} está te ligando`,
          body: RINGING_BODY,
          channelId: dm.id,
          kind: "dm",
        });
      }
    }

    if (here !== null && v.userId !== me) {
      if (v.roomId === here && before?.roomId !== here) sounds.play("join");
      else if (before?.roomId === here && v.roomId !== here) sounds.play("leave");
      if (v.roomId === here && v.sharing && !before?.sharing) sounds.play("liveStart");
    }

    if (v.sharing) this.cancelGrace(v.userId);
    else if (before?.sharing && s.watchingIds.has(v.userId)) this.startGrace(v.userId);
    if (before?.sharing && v.sharing && v.roomId !== before.roomId && s.watchingIds.has(v.userId))
      this.startGrace(v.userId);

    this.set((st) => ({
      viewers: v.roomId !== here ? without(st.viewers, v.userId) : st.viewers,
      voiceStates:
        v.roomId === null ? without(st.voiceStates, v.userId) : { ...st.voiceStates, [v.userId]: v },
    }));
    this.watchAlone();
  }

  /** A watched stream that ends stays open for a while, in case its sharer starts again. */
  private startGrace(sharerId: string): void {
    this.cancelGrace(sharerId);
    this.#graceTimers.set(
      sharerId,
      setTimeout(() => {
        this.#graceTimers.delete(sharerId);
        if (!this.getState().watchingIds.has(sharerId)) return;
        this.engine.watchStream(sharerId, false);
        this.set({ watchingIds: new Set(this.engine.watchedIds()) });
      }, STREAM_GRACE_MS),
    );
  }

  private cancelGrace(sharerId: string): void {
    const timer = this.#graceTimers.get(sharerId);
    if (timer !== undefined) clearTimeout(timer);
    this.#graceTimers.delete(sharerId);
  }

  private onStreamViewer({ viewerId, viewerName, sharerId, watching }: ServerPayload<"stream:viewer">): void {
    if (sharerId !== this.view().user?.id) return;
    this.#calls.sounds.play(watching ? "viewerJoin" : "viewerLeave");
    this.set((s) => ({
      viewers: watching ? { ...s.viewers, [viewerId]: viewerName } : without(s.viewers, viewerId),
    }));
  }

  // --- native screen sharing ---

  private async startNativeShare(args: {
    monitorIndex: number;
    width: number;
    height: number;
    fps: number;
    audio: boolean;
    windowHwnd: string | null;
    replace: boolean;
  }): Promise<boolean> {
    const roomId = this.engine.roomId;
    if (roomId === null) return false;
    const { replace, ...target } = args;
    const share = { ...target, hwAccel: this.settings.hwAccel() };
    this.#calls.shareLog.info("iniciando", { ...share, replace });
    const { livekitUrl, token } = await this.deps.api.getScreenToken(roomId);
    const replacing = replace && this.getState().nativeSharing;
    if (replacing) {
      // From here the old share's end, whatever its reason, only lets the new one start.
      this.oweNativeEnd();
      let timer: ReturnType<typeof setTimeout> | undefined;
      const stopped = new Promise<void>((resolve) => {
        timer = setTimeout(resolve, REPLACE_WAIT_MS);
        this.#replaceWaiter = resolve;
      });
      await this.#calls.native
        .stopNativeShare()
        .catch(ignoreFailure("a share that does not answer is waited for, then replaced"));
      await stopped;
      clearTimeout(timer);
      this.#replaceWaiter = null;
    }
    try {
      await this.#calls.native.startNativeShare({ roomUrl: livekitUrl, token, ...share });
    } catch (error) {
      if (replacing) {
        this.set({ nativeSharing: false });
        this.publishState({ sharing: false });
      }
      throw error;
    }
    this.#nativeRunning = true;
    this.set({ nativeSharing: true, shareLost: false });
    this.publishState({ sharing: true });
    if (!replacing) this.#calls.sounds.play("shareStart");
    return true;
  }

  /** The running native share is being stopped: its end, when it comes, is owed and says nothing more. */
  private oweNativeEnd(): void {
    if (!this.#nativeRunning) return;
    this.#nativeRunning = false;
    this.#endsOwed += 1;
  }

  private onNativeShareEnded(reason: string): void {
    this.#calls.shareLog.warn("encerrou", { reason });
    if (this.#endsOwed > 0) {
      this.#endsOwed -= 1;
      this.#replaceWaiter?.();
      return;
    }
    if (reason === "stopped") {
      this.#replaceWaiter?.();
      return;
    }
    this.#nativeRunning = false;
    if (!this.getState().nativeSharing) return;
    this.set({ nativeSharing: false, shareLost: true, shareLostCause: nativeEndCause(reason) });
    this.publishState({ sharing: false });
  }

  // --- keybinds ---

  /** Registers the held binds again; a registration that a newer one overtook is undone when it lands. */
  async registerKeybinds(): Promise<void> {
    const turn = ++this.#registrations;
    this.#registration?.release();
    this.#registration = null;
    this.set({ bindWarnings: {} });
    const run = (action: KeybindAction) => {
      if (action === "toggleOverlay")
        void this.#calls.native.toggleOverlay().catch(ignoreFailure("the overlay simply does not open"));
      else this.actions[action]();
    };
    const registration = await this.#calls.keybinds.register(this.getState().keybinds, run);
    if (turn !== this.#registrations) return registration.release();
    this.#registration = registration;
    this.set({ bindWarnings: Object.fromEntries(registration.warnings) });
  }

  // --- the native half kept in step ---

  /** Sends the tray status, stream boost and capture protection when they differ from what was sent. */
  syncNative(): void {
    const s = this.view();
    const native = this.#calls.native;
    const inRoom = s.connectedRoomId !== null;
    const tray: TrayStatus = !inRoom ? "idle" : s.selfMuted || s.selfDeafened ? "muted" : "connected";
    if (tray !== this.#sentTray) {
      this.#sentTray = tray;
      void native.setTrayStatus(tray).catch(ignoreFailure("the tray keeps its last status"));
    }
    const boost = s.sharing || s.nativeSharing || inRoom;
    if (boost !== this.#sentBoost) {
      this.#sentBoost = boost;
      void native.setStreamBoost(boost).catch(ignoreFailure("the call runs at normal priority"));
    }
    const active = s.homeOpen ? undefined : s.serverList.find((x) => x.id === s.activeServerId);
    const roomServer = inRoom
      ? s.serverList.find((x) => x.voiceRooms.some((r) => r.id === s.connectedRoomId))
      : undefined;
    const protect = !!active?.captureProtected || !!roomServer?.captureProtected;
    if (protect !== this.#sentProtection) {
      this.#sentProtection = protect;
      void native.setCaptureProtection(protect).catch(ignoreFailure("the platform may not protect windows"));
    }
  }

  /** The server whose voice room the user is in, or null. */
  roomServerId(): string | null {
    const roomId = this.getState().connectedRoomId;
    if (roomId === null) return null;
    return this.view().serverList.find((x) => x.voiceRooms.some((r) => r.id === roomId))?.id ?? null;
  }

  // --- the session's life ---

  ready(payload: ReadyPayload): void {
    this.set({ voiceStates: Object.fromEntries(payload.voiceStates.map((v) => [v.userId, v])) });
    const roomId = this.engine.roomId;
    if (roomId !== null) {
      this.deps.gateway.send({ t: "voice:join", d: { roomId } });
      this.publishState();
    }
    this.watchAlone();
    this.#latencyTimer ??= setInterval(() => {
      if (this.engine.roomId === null) this.set({ latencyMs: this.deps.gateway.wsRttMs });
    }, LATENCY_POLL_MS);
  }

  /** Back to no room and no call; the device's keybinds and microphone settings stay. */
  reset(): void {
    this.engine.reset();
    this.#calls.sounds.stopRing();
    for (const timer of this.#graceTimers.values()) clearTimeout(timer);
    this.#graceTimers.clear();
    if (this.#latencyTimer !== null) clearInterval(this.#latencyTimer);
    this.#latencyTimer = null;
    if (this.#aloneTimer !== null) clearTimeout(this.#aloneTimer);
    this.#aloneTimer = null;
    this.#mutedForTest = false;
    this.#nativeRunning = false;
    this.#endsOwed = 0;
    const { noiseMode, micGate, keybinds, bindWarnings } = this.getState();
    this.set({ ...initialCalls({ noiseMode, micGate, keybinds }), bindWarnings });
  }
}
