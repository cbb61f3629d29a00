// A WebSocket stand-in for the gateway client: a test plays the service and the network on it.
import type { GatewaySocket } from "../gateway-client.ts";

export class FakeSocket implements GatewaySocket {
  readyState = 0;
  sent: { t: string; d: Record<string, unknown> }[] = [];
  onopen: GatewaySocket["onopen"] = null;
  onmessage: GatewaySocket["onmessage"] = null;
  onclose: GatewaySocket["onclose"] = null;
  closeCalls = 0;

  constructor(readonly url: string) {}
  send(data: string) {
    if (this.readyState !== 1) throw new Error("send on a socket that is not open");
    this.sent.push(JSON.parse(data));
  }
  close() {
    this.closeCalls++;
    if (this.readyState < 2) this.readyState = 2;
  }
  // What the service and the network do:
  open() {
    this.readyState = 1;
    this.onopen?.({});
  }
  receive(data: unknown) {
    this.onmessage?.({ data: typeof data === "string" ? data : JSON.stringify(data) });
  }
  drop() {
    this.readyState = 3;
    this.onclose?.({});
  }
}
