import type { WebSocket } from "ws";
import type { MyStatus, ServerMessage } from "../schemas.ts";

export const kCloseUnauthorized = 4001;

export interface Connection {
  ws: WebSocket;
  userId: string;
  tokenHash: string;
  deviceId: string | undefined;
  /** What this device asked others to see; a fresh device counts as online until it says otherwise. */
  status: MyStatus;
  game: string | null;
  gameSetAt: number;
  lastSeen: number;
}

/** The signed-in sockets, per user; every frame the service sends goes out through here. */
export class Hub {
  private readonly byUser = new Map<string, Set<Connection>>();

  add(connection: Connection): void {
    const set = this.byUser.get(connection.userId) ?? new Set<Connection>();
    set.add(connection);
    this.byUser.set(connection.userId, set);
  }

  /** Returns true when it was the user's last connection. */
  remove(connection: Connection): boolean {
    const set = this.byUser.get(connection.userId);
    if (!set?.delete(connection)) return false;
    if (set.size > 0) return false;
    this.byUser.delete(connection.userId);
    return true;
  }

  connectionsOf(userId: string): Connection[] {
    return [...(this.byUser.get(userId) ?? [])];
  }

  all(): Connection[] {
    return [...this.byUser.values()].flatMap((set) => [...set]);
  }

  send(connection: Connection, frame: ServerMessage): void {
    sendRaw(connection, JSON.stringify(frame));
  }

  sendToUser(userId: string, frame: ServerMessage, except?: Connection): void {
    const text = JSON.stringify(frame);
    for (const connection of this.byUser.get(userId) ?? []) {
      if (connection !== except) sendRaw(connection, text);
    }
  }

  sendToUsers(userIds: Iterable<string>, frame: ServerMessage, except?: Connection): void {
    for (const userId of new Set(userIds)) this.sendToUser(userId, frame, except);
  }

  /** Test runs push frames the service would never send, to see how the client copes. */
  sendRawToUser(userId: string, text: string): number {
    const connections = this.connectionsOf(userId);
    for (const connection of connections) sendRaw(connection, text);
    return connections.length;
  }

  closeUser(userId: string, code = 1000, reason = ""): number {
    const connections = this.connectionsOf(userId);
    for (const connection of connections) connection.ws.close(code, reason);
    return connections.length;
  }

  /** Sockets opened with tokens that were just revoked. */
  closeSessions(tokenHashes: readonly string[]): void {
    if (tokenHashes.length === 0) return;
    const revoked = new Set(tokenHashes);
    for (const connection of this.all()) {
      if (revoked.has(connection.tokenHash)) connection.ws.close(kCloseUnauthorized, "session revoked");
    }
  }

  closeAll(): void {
    for (const connection of this.all()) connection.ws.close(1001, "service reset");
  }
}

function sendRaw(connection: Connection, text: string): void {
  if (connection.ws.readyState === connection.ws.OPEN) connection.ws.send(text);
}
