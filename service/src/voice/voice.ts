import { announceDm, type ChatPorts } from "../chat.ts";
import type { Connection, Hub } from "../gateway/hub.ts";
import type { VoiceState } from "../schemas.ts";
import type { Users } from "../store/users.ts";
import { canSeeRoom, roomAudience, roomFor, type VoiceRoomsPorts } from "./rooms.ts";
import { stateOf, type Seat, type VoiceStates } from "./voice-states.ts";

export interface VoicePorts extends ChatPorts, VoiceRoomsPorts {
  users: Users;
  voice: VoiceStates;
  hub: Hub;
}

/** A voice frame the service refuses; it reaches the sender as an `error` frame. */
export class VoiceRefused extends Error {
  constructor(
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

function announce(ctx: VoicePorts, audience: Iterable<string>, state: VoiceState): void {
  ctx.hub.sendToUsers(audience, { t: "voice:state", d: state });
}

/**
 * The device joins a room. A user is in one call at a time: when another of their devices holds the seat, that
 * device is told to leave (`voice:takeover`) and this one takes it over.
 */
export function joinRoom(ctx: VoicePorts, connection: Connection, roomId: string): void {
  const { userId } = connection;
  const room = roomFor(ctx, roomId, userId);
  if (!room) throw new VoiceRefused("unknown_room", "Essa sala não existe ou você não está nela.");
  const before = ctx.voice.seatOf(userId);
  const holder = before?.connection;
  if (holder && holder !== connection && holder.ws.readyState === holder.ws.OPEN) {
    ctx.hub.send(holder, { t: "voice:takeover", d: { roomId: before!.room.roomId } });
  }
  const sameDevice = before?.connection === connection;
  const moved = before !== undefined && before.room.roomId !== roomId;
  if (moved) {
    // Those who see only the old room learn that the user left it.
    const staying = new Set(roomAudience(ctx, room));
    ctx.voice.stand(userId);
    announce(
      ctx,
      roomAudience(ctx, before.room).filter((id) => !staying.has(id)),
      stateOf(userId, undefined),
    );
  }
  const seat: Seat = {
    room,
    connection,
    muted: sameDevice ? before.muted : false,
    deafened: sameDevice ? before.deafened : false,
    sharing: sameDevice && !moved ? before.sharing : false,
  };
  if (!seat.sharing) ctx.voice.endStream(userId);
  // A call rings only in a conversation the other person holds, and one never written in may be new to them.
  if (room.kind === "dm" && before?.room.roomId !== roomId) announceDm(ctx, room.roomId, room.participants);
  ctx.voice.sit(userId, seat);
  announce(ctx, roomAudience(ctx, room), stateOf(userId, seat));
}

/**
 * Only the device holding the seat gives it up, by leaving or by closing its socket; a device that was taken over
 * has nothing left to leave.
 */
export function leaveRoom(ctx: VoicePorts, connection: Connection): void {
  if (ctx.voice.seatOf(connection.userId)?.connection === connection) standUp(ctx, connection.userId);
}

export function setVoiceState(
  ctx: VoicePorts,
  connection: Connection,
  state: { muted: boolean; deafened: boolean; sharing: boolean },
): void {
  const seat = ctx.voice.seatOf(connection.userId);
  if (seat?.connection !== connection) return;
  if (seat.sharing && !state.sharing) ctx.voice.endStream(connection.userId);
  Object.assign(seat, { muted: state.muted, deafened: state.deafened, sharing: state.sharing });
  announce(ctx, roomAudience(ctx, seat.room), stateOf(connection.userId, seat));
}

/** The sharer hears of each viewer who starts or stops watching, while both are in the same room. */
export function watchStream(
  ctx: VoicePorts,
  connection: Connection,
  sharerId: string,
  watching: boolean,
): void {
  const viewerId = connection.userId;
  const viewerSeat = ctx.voice.seatOf(viewerId);
  const sharerSeat = ctx.voice.seatOf(sharerId);
  if (viewerId === sharerId || viewerSeat?.connection !== connection) return;
  if (!sharerSeat || sharerSeat.room.roomId !== viewerSeat.room.roomId) return;
  const changed = watching
    ? sharerSeat.sharing && ctx.voice.watch(sharerId, viewerId)
    : ctx.voice.unwatch(sharerId, viewerId);
  if (!changed) return;
  const viewerName = ctx.users.byId(viewerId)?.name ?? "";
  ctx.hub.sendToUser(sharerId, { t: "stream:viewer", d: { viewerId, viewerName, sharerId, watching } });
}

/** The user leaves whatever room they are in; everyone who saw them there, and their own devices, are told. */
export function standUp(ctx: VoicePorts, userId: string): void {
  const seat = ctx.voice.stand(userId);
  if (seat) announce(ctx, [...roomAudience(ctx, seat.room), userId], stateOf(userId, undefined));
}

/** Everyone (or one user) in the rooms of a server that is going away or that they are leaving. */
export function standUpInServer(ctx: VoicePorts, serverId: string, userId?: string): void {
  for (const [seated, seat] of ctx.voice.entries()) {
    if (
      seat.room.kind === "server" &&
      seat.room.serverId === serverId &&
      (userId === undefined || seated === userId)
    )
      standUp(ctx, seated);
  }
}

export function standUpInRoom(ctx: VoicePorts, roomId: string): void {
  for (const [seated, seat] of ctx.voice.entries()) if (seat.room.roomId === roomId) standUp(ctx, seated);
}

/** The voice states of everyone in a room the user can see, for the ready payload. */
export function visibleStates(ctx: VoicePorts, userId: string): VoiceState[] {
  return ctx.voice
    .entries()
    .filter(([, seat]) => canSeeRoom(ctx, seat.room, userId))
    .map(([seated, seat]) => stateOf(seated, seat));
}

/**
 * The media server says who went out of or came back into one of its rooms. Out: the user's seat there is given up,
 * whichever device held it, since nobody hears them any more. Back in, with no seat: they are shown there again,
 * held by no device until theirs joins. A seat in another room is the devices' business, never the media server's.
 */
export function mediaPresence(ctx: VoicePorts, userId: string, roomId: string, present: boolean): void {
  const seat = ctx.voice.seatOf(userId);
  if (!present) {
    if (seat?.room.roomId === roomId) standUp(ctx, userId);
    return;
  }
  if (seat) return;
  const room = roomFor(ctx, roomId, userId);
  if (!room) return;
  const back: Seat = { room, connection: null, muted: false, deafened: false, sharing: false };
  if (room.kind === "dm") announceDm(ctx, room.roomId, room.participants);
  ctx.voice.sit(userId, back);
  announce(ctx, roomAudience(ctx, room), stateOf(userId, back));
}
