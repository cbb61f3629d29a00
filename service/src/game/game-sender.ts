// How game frames reach their audience: one socket, every socket of a user, or everyone in a room.
import type { Connection, Hub } from "../gateway/hub.ts";
import type { Users } from "../store/users.ts";
import type { GameServerFrame } from "./game-schemas.ts";
import type { Room } from "./live-room.ts";

export interface GameSenderPorts {
  users: Users;
  hub: Hub;
}

export class GameSender {
  constructor(private readonly ctx: GameSenderPorts) {}

  send(connection: Connection, frame: GameServerFrame): void {
    if (connection.ws.readyState === connection.ws.OPEN) connection.ws.send(JSON.stringify(frame));
  }

  toUser(userId: string, frame: GameServerFrame): void {
    for (const connection of this.ctx.hub.connectionsOf(userId)) this.send(connection, frame);
  }

  /** To every socket in the room but the sender's own, so a second tab of the sender hears it too. */
  toRoom(room: Room, frame: GameServerFrame, except?: Connection): void {
    for (const cat of room.cats.values())
      for (const connection of cat.connections) if (connection !== except) this.send(connection, frame);
  }

  nameOf(userId: string): string {
    return this.ctx.users.byId(userId)?.name ?? userId;
  }
}
