// The screen's side of parties: the party and story frames it hears, the party widget's closed mark, and what the
// user asks of the party (answers, invitations, the leader's acts).
import type { OutgoingFrame } from "../../core/gateway-messages.ts";
import type { Party, PartyInvite } from "../core/records.ts";
import type { GamePartyFrame, GamePayload } from "../protocol/frames.ts";
import { reactToPartyFrame } from "../room/room-frames.ts";
import type { GameSounds } from "../sounds/game-sounds.ts";
import type { GameStore } from "../store/game-store.ts";

export const PARTY_CALLED_NOTICE = "Você chamou o grupo pra cá.";

export interface ScreenPartyPorts {
  send(frame: OutgoingFrame): boolean;
  subscribe(listener: (frame: GamePartyFrame) => void): () => void;
  store: GameStore;
  sounds: Pick<GameSounds, "warpSound">;
  partyWidget: { enabled: boolean; emit(visible: boolean): void };
  /** The store's `visit`, with the screen following the new room. */
  visit(ownerId: string | null): void;
  notice(text: string): void;
  showCall(call: GamePayload<"party:called"> | null): void;
  closePanels(): void;
  flashAt(itemId: string): void;
}

export class ScreenParty {
  #widget = { closed: false, partyId: null as string | null };
  #unsubscribe: (() => void) | null = null;

  constructor(private readonly ports: ScreenPartyPorts) {}

  start(): void {
    this.#unsubscribe ??= this.ports.subscribe((frame) => this.#frame(frame));
  }

  stop(): void {
    this.#unsubscribe?.();
    this.#unsubscribe = null;
  }

  /** A service that came back may have lost the party: after a reconnection only its word counts, and entering the
   * room brings it. */
  reconnected(): void {
    if (this.ports.store.get().party) this.ports.store.setParty(null);
  }

  #frame(frame: GamePartyFrame): void {
    const { store, sounds } = this.ports;
    reactToPartyFrame(frame, {
      setParty: store.setParty,
      addInvite: store.addInvite,
      setStory: store.setStory,
      visit: (ownerId) => this.ports.visit(ownerId),
      notice: (text) => this.ports.notice(text),
      showCall: (call) => this.ports.showCall(call),
      dropCall: () => this.ports.showCall(null),
      widgetVisible: (party) => this.#widgetVisible(party),
      emit: (_, payload) => this.ports.partyWidget.emit(payload.visible),
      closePanels: () => this.ports.closePanels(),
      flashAt: (itemId) => this.ports.flashAt(itemId),
      warpSound: sounds.warpSound,
    });
  }

  #widgetVisible(party: Party | null): boolean {
    if (party && party.id !== this.#widget.partyId) this.#widget = { closed: false, partyId: party.id };
    return this.ports.partyWidget.enabled && !!party && !this.#widget.closed;
  }

  /** "party-widget:closed": the widget stays closed for this party. */
  widgetClosed(): void {
    this.#widget = { ...this.#widget, closed: true };
  }

  answer = (invite: PartyInvite, accept: boolean): void => {
    this.ports.send({ t: "party:answer", d: { partyId: invite.partyId, accept } });
    this.ports.store.dropInvite(invite.partyId);
  };

  invite = (userId: string): void => void this.ports.send({ t: "party:invite", d: { userId } });

  kick = (userId: string): void => void this.ports.send({ t: "party:kick", d: { userId } });

  lead = (userId: string): void => void this.ports.send({ t: "party:lead", d: { userId } });

  call = (): void => {
    if (this.ports.send({ t: "party:call", d: {} })) this.ports.notice(PARTY_CALLED_NOTICE);
  };

  leave = (): void => void this.ports.send({ t: "party:leave", d: {} });
}
