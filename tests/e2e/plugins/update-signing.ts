// Test-only: a minisign key pair of the test's own and signatures in minisign's format (Ed25519 over the file's
// BLAKE2b-512 hash), as the program's update check expects them. The program's real signing key is never used.

import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";

export interface TestUpdateKey {
  /** The updater's public key setting: the base64 of the public key file. */
  publicKeySetting: string;
  /** The base64 of a whole signature file over the bytes, as the manifest carries it. */
  sign(bytes: Buffer, trustedComment?: string): string;
}

export function makeTestUpdateKey(): TestUpdateKey {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x!, "base64url");
  const keyId = randomBytes(8);
  const keyFile = `untrusted comment: minisign public key of the tests\n${Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64")}\n`;
  return {
    publicKeySetting: Buffer.from(keyFile).toString("base64"),
    sign: (bytes, trustedComment = "timestamp:0\tfile:murvela.tar.gz") =>
      signFile(privateKey, keyId, bytes, trustedComment),
  };
}

function signFile(privateKey: KeyObject, keyId: Buffer, bytes: Buffer, trustedComment: string): string {
  const hash = createHash("blake2b512").update(bytes).digest();
  const signature = sign(null, hash, privateKey);
  const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment)]), privateKey);
  const file =
    "untrusted comment: signature from the tests\n" +
    `${Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64")}\n` +
    `trusted comment: ${trustedComment}\n${global.toString("base64")}\n`;
  return Buffer.from(file).toString("base64");
}
