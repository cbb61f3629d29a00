// Tells the application who comes into and goes out of its media rooms, as a LiveKit server's webhooks do: signed
// JSON posts, one at a time in the order things happened, so a late "left" never overtakes the "joined" after it.
import { randomBytes } from "node:crypto";
import {
  WebhookEvent,
  protoInt64,
  type ParticipantInfo,
  type Room as RoomInfo,
} from "@livekit/protocol";
import { webhookToken, type KeySource } from "./auth.ts";

export interface RoomEvents {
  participantJoined(room: RoomInfo, participant: ParticipantInfo): void;
  participantLeft(room: RoomInfo, participant: ParticipantInfo): void;
}

export interface WebhookSender extends RoomEvents {
  /** Nothing more is sent: a server shutting down asks its clients back, and their leaving is no news. */
  stop(): void;
  /** Resolves when every event posted so far has been delivered or given up. */
  flushed(): Promise<void>;
}

const kPostTimeoutMs = 5000;

export const kNoRoomEvents: RoomEvents = {
  participantJoined: () => {},
  participantLeft: () => {},
};

export function webhookSender(
  url: string,
  keys: KeySource,
  log: (line: string) => void,
): WebhookSender {
  let queue = Promise.resolve();
  let stopped = false;
  const post = async (body: string) => {
    try {
      const res = await fetch(url, {
        method: "POST",
        headers: {
          "content-type": "application/webhook+json",
          authorization: await webhookToken(keys, body),
        },
        body,
        signal: AbortSignal.timeout(kPostTimeoutMs),
      });
      if (!res.ok) log(`webhook refused: ${res.status} ${await res.text()}`);
    } catch (error) {
      log(`webhook not delivered: ${(error as Error).message}`);
    }
  };
  const send = (
    event: string,
    room: RoomInfo,
    participant: ParticipantInfo,
  ) => {
    if (stopped) return;
    const body = new WebhookEvent({
      event,
      room,
      participant,
      id: `EV_${randomBytes(9).toString("base64url")}`,
      createdAt: protoInt64.parse(Math.floor(Date.now() / 1000)),
    }).toJsonString();
    queue = queue.then(() => post(body));
  };
  return {
    participantJoined: (room, participant) =>
      send("participant_joined", room, participant),
    participantLeft: (room, participant) =>
      send("participant_left", room, participant),
    stop: () => {
      stopped = true;
    },
    flushed: () => queue,
  };
}
