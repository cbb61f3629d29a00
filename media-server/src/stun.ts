import { createSocket, type RemoteInfo } from "node:dgram";

const kMagicCookie = 0x2112a442;
const kBindingRequest = 0x0001;
const kBindingSuccess = 0x0101;
const kXorMappedAddress = 0x0020;

/** A binding success response telling the sender the address it was seen from (IPv4 only). */
export function bindingResponse(request: Buffer, from: RemoteInfo): Buffer | undefined {
  if (request.length < 20 || request.readUInt16BE(0) !== kBindingRequest) return undefined;
  if (request.readUInt32BE(4) !== kMagicCookie || from.family !== "IPv4") return undefined;
  const response = Buffer.alloc(32);
  response.writeUInt16BE(kBindingSuccess, 0);
  response.writeUInt16BE(12, 2);
  request.copy(response, 4, 4, 20);
  response.writeUInt16BE(kXorMappedAddress, 20);
  response.writeUInt16BE(8, 22);
  response.writeUInt8(0x01, 25);
  response.writeUInt16BE(from.port ^ (kMagicCookie >>> 16), 26);
  const octets = from.address.split(".").map(Number);
  const address = ((octets[0]! << 24) | (octets[1]! << 16) | (octets[2]! << 8) | octets[3]!) >>> 0;
  response.writeUInt32BE((address ^ kMagicCookie) >>> 0, 28);
  return response;
}

export interface StunResponder {
  port: number;
  close(): Promise<void>;
}

/**
 * A STUN binding responder on loopback. The WebRTC stack asks a STUN server for every local address it gathers and
 * falls back to a public one when it has none; this one answers at once, so nothing leaves the machine.
 */
export function startStunResponder(): Promise<StunResponder> {
  const socket = createSocket("udp4");
  socket.on("message", (message, from) => {
    const response = bindingResponse(message, from);
    if (response) socket.send(response, from.port, from.address);
  });
  return new Promise((resolve, reject) => {
    socket.once("error", reject);
    socket.bind(0, "127.0.0.1", () => {
      socket.off("error", reject);
      socket.on("error", () => {});
      resolve({
        port: socket.address().port,
        close: () => new Promise((done) => socket.close(() => done())),
      });
    });
  });
}
