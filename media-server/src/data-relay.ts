// The participant's data channels: what it publishes goes to the others, stamped with who sent it.
import { DataPacket } from "@livekit/protocol";
import type { RTCDataChannel } from "./werift.ts";
import type { ParticipantLink } from "./participant-link.ts";

export class DataRelay {
  private readonly channels = new Map<string, RTCDataChannel>();

  constructor(private readonly link: ParticipantLink) {}

  /** A channel the client opened on its publisher connection. */
  opened(channel: RTCDataChannel): void {
    const { self, grant, room } = this.link;
    this.channels.set(channel.label, channel);
    channel.onMessage.subscribe((data) => {
      if (typeof data === "string" || !grant.canPublishData) return;
      let packet: DataPacket;
      try {
        packet = DataPacket.fromBinary(new Uint8Array(data));
      } catch {
        return;
      }
      packet.participantIdentity = self.identity;
      packet.participantSid = self.sid;
      if (packet.value.case === "user") {
        packet.value.value.participantIdentity = self.identity;
        packet.value.value.participantSid = self.sid;
      }
      const to = new Set(packet.destinationIdentities);
      const bytes = Buffer.from(packet.toBinary());
      for (const other of room.others(self)) {
        if (to.size > 0 && !to.has(other.identity)) continue;
        other.deliver(channel.label, bytes);
      }
    });
  }

  /** A packet of another participant, on the channel of the same name or else the reliable one. */
  deliver(label: string, bytes: Buffer): void {
    const channel = this.channels.get(label) ?? this.channels.get("_reliable");
    if (channel?.readyState !== "open") return;
    try {
      channel.send(bytes);
    } catch {
      // A channel closing under us: the participant is on its way out.
    }
  }
}
