// Test-only: an update host on 127.0.0.1 that offers one newer version, signed in the minisign format with a key
// made for the test.
import { generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";

export interface TestKey {
  /** The updater setting: the base64 of the public key file. */
  pubkey: string;
  /** The base64 of a signature file over the bytes. */
  sign(bytes: Buffer): string;
}

export function makeTestKey(): TestKey {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x!, "base64url");
  const pubFile = `untrusted comment: murvela test key\n${Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64")}\n`;
  const signWith = (key: KeyObject, bytes: Buffer) => sign(null, bytes, key);
  return {
    pubkey: Buffer.from(pubFile).toString("base64"),
    sign(bytes) {
      const signature = signWith(privateKey, bytes);
      const comment = `timestamp:${Math.floor(Date.now() / 1000)}\tfile:murvela.tar.gz`;
      const global = signWith(privateKey, Buffer.concat([signature, Buffer.from(comment)]));
      const file = [
        "untrusted comment: signature from murvela test key",
        Buffer.concat([Buffer.from("Ed"), keyId, signature]).toString("base64"),
        `trusted comment: ${comment}`,
        global.toString("base64"),
        "",
      ].join("\n");
      return Buffer.from(file).toString("base64");
    },
  };
}

export interface UpdateServer {
  /** The two manifest addresses, as the updater setting wants them. */
  endpoints: string;
  close(): Promise<void>;
}

/** Serves "/updates/latest.json" naming the version, and the archive with the given signature. */
export async function serveUpdate(version: string, archive: Buffer, signature: string): Promise<UpdateServer> {
  let base = "";
  const server: Server = createServer((req, res) => {
    if (req.url === "/updates/latest.json") {
      res.writeHead(200, { "content-type": "application/json" });
      res.end(
        JSON.stringify({
          version,
          notes: "Teste",
          pub_date: new Date().toISOString(),
          platforms: { "linux-x86_64": { url: `${base}/updates/murvela.tar.gz`, signature } },
        }),
      );
    } else if (req.url === "/updates/murvela.tar.gz") {
      res.writeHead(200, { "content-type": "application/gzip", "content-length": archive.length });
      res.end(archive);
    } else {
      res.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  const manifest = `${base}/updates/latest.json`;
  return {
    endpoints: `${manifest} ${manifest}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
