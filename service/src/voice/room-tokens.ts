import { createHash, createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { RoomToken } from "../schemas.ts";

/** Where the media server is and the key pair its access tokens are signed with. */
export interface RoomTokenSettings {
  livekitUrl: string;
  apiKey: string;
  apiSecret: string;
}

// A token only opens the door: once in, the media server hands the client fresh ones for its reconnects, so a short
// life bounds how long a token taken before a ban still lets its holder back in.
export const kTokenLifetimeS = 10 * 60;
const kSecretFile = "livekit-secret";

/**
 * The media server's settings from the environment. Without a secret there, one is made once per data folder and
 * kept in it (readable by its owner only), so tokens stay valid across restarts and no two folders share a key.
 */
export function roomTokenSettings(dataDir: string, env: NodeJS.ProcessEnv = process.env): RoomTokenSettings {
  let apiSecret = env.MURVELA_LIVEKIT_API_SECRET?.trim() ?? "";
  if (apiSecret === "") {
    const file = join(dataDir, kSecretFile);
    if (!existsSync(file)) writeFileSync(file, randomBytes(32).toString("base64url"), { mode: 0o600 });
    apiSecret = readFileSync(file, "utf8").trim();
  }
  return {
    livekitUrl: env.MURVELA_LIVEKIT_URL?.trim() || "ws://127.0.0.1:7880",
    apiKey: env.MURVELA_LIVEKIT_API_KEY?.trim() || "murvela-local",
    apiSecret,
  };
}

/** Settings that live as long as the process, for services that keep no data folder. */
export function ephemeralRoomTokenSettings(): RoomTokenSettings {
  return {
    livekitUrl: "ws://127.0.0.1:7880",
    apiKey: "murvela-local",
    apiSecret: randomBytes(32).toString("base64url"),
  };
}

/** The identity of a user's native screen share, a participant of its own in the same room. */
export const screenIdentity = (userId: string) => `${userId}#screen`;

const base64url = (value: unknown) => Buffer.from(JSON.stringify(value)).toString("base64url");

/**
 * A JWT signed with HS256 with the media server's key, valid from now (or from `notBeforeS`, a second or so ahead)
 * for the tokens' lifetime.
 */
function signJwt(
  settings: RoomTokenSettings,
  claims: Record<string, unknown>,
  now: number,
  notBeforeS = 0,
): string {
  const validFrom = Math.max(Math.floor(now / 1000), notBeforeS);
  const payload = { iss: settings.apiKey, nbf: validFrom, exp: validFrom + kTokenLifetimeS, ...claims };
  const unsigned = `${base64url({ alg: "HS256", typ: "JWT" })}.${base64url(payload)}`;
  const signature = createHmac("sha256", settings.apiSecret).update(unsigned).digest("base64url");
  return `${unsigned}.${signature}`;
}

/** The service's own token for the media server's API, administering one room. */
export function signAdminToken(settings: RoomTokenSettings, roomId: string, now = Date.now()): string {
  return signJwt(settings, { video: { room: roomId, roomAdmin: true } }, now);
}

/**
 * A media server access token (a JWT signed with HS256) for one identity in one room. A screen identity may publish
 * only the screen and its sound, and subscribes to nothing: its media goes out, the user's own client listens.
 * `notBeforeS` is the second the media server takes the identity's tokens again after putting it out of the room.
 */
export function signRoomToken(
  settings: RoomTokenSettings,
  grant: { roomId: string; identity: string; name: string; screen: boolean; notBeforeS?: number },
  now = Date.now(),
): RoomToken {
  const claims = {
    sub: grant.identity,
    jti: grant.identity,
    name: grant.name,
    video: grant.screen
      ? {
          room: grant.roomId,
          roomJoin: true,
          canPublish: true,
          canSubscribe: false,
          canPublishData: false,
          canPublishSources: ["screen_share", "screen_share_audio"],
        }
      : { room: grant.roomId, roomJoin: true, canPublish: true, canSubscribe: true, canPublishData: true },
  };
  return { livekitUrl: settings.livekitUrl, token: signJwt(settings, claims, now, grant.notBeforeS) };
}

/** Claims of a token signed with the media server's key, or undefined when the signature, issuer or time is wrong. */
function verifiedClaims(
  settings: RoomTokenSettings,
  token: string,
  now: number,
): Record<string, unknown> | undefined {
  const parts = token.split(".");
  if (parts.length !== 3) return undefined;
  const [header, payload, signature] = parts as [string, string, string];
  const expected = createHmac("sha256", settings.apiSecret).update(`${header}.${payload}`).digest();
  const given = Buffer.from(signature, "base64url");
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) return undefined;
  try {
    const head = JSON.parse(Buffer.from(header, "base64url").toString("utf8")) as { alg?: unknown };
    const claims = JSON.parse(Buffer.from(payload, "base64url").toString("utf8")) as Record<string, unknown>;
    const nowS = Math.floor(now / 1000);
    // A minute of leeway for the two machines' clocks.
    if (head.alg !== "HS256" || claims.iss !== settings.apiKey) return undefined;
    if (typeof claims.exp === "number" && claims.exp + 60 < nowS) return undefined;
    if (typeof claims.nbf === "number" && claims.nbf - 60 > nowS) return undefined;
    return claims;
  } catch {
    return undefined;
  }
}

/**
 * Whether a webhook body comes from the media server unchanged: its token (the authorization header, with or
 * without "Bearer ") is signed with the shared key and carries the body's SHA-256, as LiveKit signs its webhooks.
 */
export function isSignedWebhook(
  settings: RoomTokenSettings,
  body: string,
  authorization: string | undefined,
  now = Date.now(),
): boolean {
  if (!authorization) return false;
  const claims = verifiedClaims(settings, authorization.replace(/^Bearer\s+/i, ""), now);
  const digest = createHash("sha256").update(body).digest("base64");
  return typeof claims?.sha256 === "string" && claims.sha256 === digest;
}
