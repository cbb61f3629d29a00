// A second host for the program: a network namespace of its own whose one link to the servers' namespace can be cut,
// made to lose packets (nftables) or slowed (a vde wire with wirefilter), as a real network would. Everything stays
// inside the two namespaces: the host reaches the servers' loopback ports through relays over the link.
import { join } from "node:path";
import { NetworkNamespace } from "./netns.ts";

/** The servers' end of the link and the host's. */
export const kLinkServerAddress = "198.18.1.1";
export const kLinkHostAddress = "198.18.1.2";
/** Where the media server's media runs in the servers' namespace; the host routes to it over the link. */
const kMediaNet = "198.18.0.0/24";
const kTable = "murvela_link";

function must(ns: NetworkNamespace, script: string): string {
  const done = ns.run("sh", ["-c", script]);
  if (done.status !== 0) throw new Error(`"${script}" failed (${done.status}): ${done.stderr}`);
  return done.stdout;
}

/** A TCP relay that runs inside a namespace: what connects to `from` is carried to `to`. */
function relay(ns: NetworkNamespace, from: [string, number], to: [string, number]): Promise<void> {
  const script = `
    const net = require("node:net");
    net.createServer((client) => {
      const server = net.connect(${to[1]}, ${JSON.stringify(to[0])});
      client.pipe(server).pipe(client);
      client.on("error", () => server.destroy());
      server.on("error", () => client.destroy());
      client.on("close", () => server.destroy());
      server.on("close", () => client.destroy());
    }).listen(${from[1]}, ${JSON.stringify(from[0])}, () => console.log("relaying"));
  `;
  const child = ns.spawn(process.execPath, ["-e", script], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`relay of port ${from[1]} exited with ${code}`)));
    child.stdout!.on("data", (chunk: Buffer) => {
      if (chunk.toString().includes("relaying")) resolve();
    });
  });
}

export interface LinkOptions {
  /** The servers' loopback ports the host reaches at the same port on its own loopback. */
  ports: readonly number[];
  /** Run the link through a vde wire, so that `delay` can slow it. */
  wire?: boolean;
}

export class FaultyLink {
  private wireDir = "";

  private constructor(
    readonly servers: NetworkNamespace,
    readonly host: NetworkNamespace,
    private readonly wired: boolean,
  ) {}

  /** A new host namespace linked to the servers' one. */
  static async to(servers: NetworkNamespace, options: LinkOptions): Promise<FaultyLink> {
    const host = await NetworkNamespace.create(true);
    const link = new FaultyLink(servers, host, options.wire ?? false);
    try {
      await link.setUp(options.ports);
    } catch (error) {
      await host.close();
      throw error;
    }
    return link;
  }

  private async setUp(ports: readonly number[]): Promise<void> {
    const { servers, host } = this;
    must(servers, `ip link add lk0 type veth peer name lk1 && ip link set lk1 netns ${host.pid}`);
    if (this.wired) {
      // lk0 ─ br1 ─ tapA ═ vde hub ═ wirefilter ═ tapB ─ br0 (the servers' address)
      this.wireDir = join(servers.dir, "wire");
      must(
        servers,
        [
          "ip link add br0 type bridge",
          "ip link add br1 type bridge",
          "ip tuntap add tapA mode tap",
          "ip tuntap add tapB mode tap",
          "ip link set lk0 master br1",
          "ip link set tapA master br1",
          "ip link set tapB master br0",
          `ip addr add ${kLinkServerAddress}/24 dev br0`,
          "for d in lk0 br0 br1 tapA tapB; do ip link set $d up; done",
          `vde_switch --daemon --hub --tap tapA --sock ${this.wireDir} --pidfile ${this.wireDir}.pid </dev/null >${this.wireDir}.log 2>&1`,
        ].join(" && "),
      );
      this.setWire("0");
    } else {
      must(servers, `ip addr add ${kLinkServerAddress}/24 dev lk0 && ip link set lk0 up`);
    }
    must(
      host,
      [
        `ip addr add ${kLinkHostAddress}/24 dev lk1`,
        "ip link set lk1 up",
        `ip route add ${kMediaNet} via ${kLinkServerAddress}`,
      ].join(" && "),
    );
    // Faults are dropped packets on arrival at either end, so no sender hears of them, as on a real network.
    for (const [ns, match] of [
      [servers, `ip saddr ${kLinkHostAddress}`],
      [host, `iifname "lk1"`],
    ] as const) {
      must(
        ns,
        `nft add table inet ${kTable} && nft add chain inet ${kTable} in '{ type filter hook input priority 0; policy accept; }' && nft add chain inet ${kTable} fault && nft add rule inet ${kTable} in ${match} jump fault`,
      );
    }
    for (const port of ports) {
      await relay(servers, [kLinkServerAddress, port], ["127.0.0.1", port]);
      await relay(host, ["127.0.0.1", port], [kLinkServerAddress, port]);
    }
  }

  /** Ends the wire's filter: it leads a process group of its own (the shell that runs it, its input and itself). */
  private stopFilter(): void {
    const done = this.servers.run("cat", [`${this.wireDir}-filter.pid`]);
    const group = Number(done.stdout.trim());
    if (done.status !== 0 || !Number.isInteger(group) || group <= 1) return;
    try {
      process.kill(-group, "SIGTERM");
    } catch {
      // Gone already.
    }
  }

  /** Restarts the wire's filter with a delay each way, "MS+JITTER" as wirefilter reads it. */
  private setWire(delay: string): void {
    this.stopFilter();
    must(
      this.servers,
      `setsid -f sh -c 'echo $$ >${this.wireDir}-filter.pid; sleep infinity | wirefilter -v ${this.wireDir}:tap://tapB -d ${delay}' </dev/null >${this.wireDir}-filter.log 2>&1`,
    );
  }

  private faults(rule: string): void {
    for (const ns of [this.servers, this.host]) {
      must(
        ns,
        `nft flush chain inet ${kTable} fault${rule ? ` && nft add rule inet ${kTable} fault ${rule}` : ""}`,
      );
    }
  }

  /** Nothing gets through either way. */
  partition(): void {
    this.faults("drop");
  }

  /** Each packet is lost with this chance, in percent, each way. */
  loss(percent: number): void {
    this.faults(`numgen random mod 100 lt ${percent} drop`);
  }

  /** Everything gets through again (the delay stays as it was). */
  heal(): void {
    this.faults("");
  }

  /** Each way slowed by `ms` plus or minus `jitterMs`; the link must have been made with a wire. */
  delay(ms: number, jitterMs = 0): void {
    if (!this.wired) throw new Error("this link has no wire to slow");
    this.setWire(jitterMs > 0 ? `${ms}+${jitterMs}` : String(ms));
  }

  async close(): Promise<void> {
    if (this.wired) {
      this.stopFilter();
      const done = this.servers.run("cat", [`${this.wireDir}.pid`]);
      const pid = Number(done.stdout.trim());
      if (done.status === 0 && Number.isInteger(pid) && pid > 1) {
        try {
          process.kill(pid, "SIGTERM");
        } catch {
          // Gone already.
        }
      }
    }
    await this.host.close();
  }
}
