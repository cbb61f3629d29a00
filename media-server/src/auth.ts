import { createHash, createHmac } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { TrackSource } from "@livekit/protocol";
import { TokenVerifier, type ClaimGrants } from "livekit-server-sdk";

/** Where the key pair comes from: the environment, or the secret file the local service keeps in its data folder. */
export interface KeySource {
  apiKey: string;
  apiSecret?: string;
  secretFile?: string;
}

export function keySourceFromEnv(
  env: NodeJS.ProcessEnv,
  defaultServiceData: string,
): KeySource {
  const apiSecret = env.MURVELA_LIVEKIT_API_SECRET?.trim();
  return {
    apiKey: env.MURVELA_LIVEKIT_API_KEY?.trim() || "murvela-local",
    apiSecret: apiSecret ? apiSecret : undefined,
    secretFile: join(
      env.MURVELA_SERVICE_DATA ?? defaultServiceData,
      "livekit-secret",
    ),
  };
}

export interface Grant {
  identity: string;
  name: string;
  metadata: string;
  room: string;
  canPublish: boolean;
  canSubscribe: boolean;
  canPublishData: boolean;
  canPublishSources: TrackSource[];
  /** When the token became valid, in seconds since the epoch. */
  notBefore: number;
}

export class TokenError extends Error {}

const kSourceNames: Record<string, TrackSource> = {
  camera: TrackSource.CAMERA,
  microphone: TrackSource.MICROPHONE,
  screen_share: TrackSource.SCREEN_SHARE,
  screen_share_audio: TrackSource.SCREEN_SHARE_AUDIO,
};

function secretOf(keys: KeySource): string {
  if (keys.apiSecret) return keys.apiSecret;
  // The service writes its secret once, possibly after this server started: read it when a token arrives.
  if (keys.secretFile && existsSync(keys.secretFile)) {
    const secret = readFileSync(keys.secretFile, "utf8").trim();
    if (secret !== "") return secret;
  }
  throw new TokenError("no API secret is set on this server");
}

/** Checks a room token's signature, issuer and lifetime, and reads what it allows. */
export async function verifyToken(
  keys: KeySource,
  token: string,
): Promise<Grant> {
  const claims = await verifyClaims(keys, token);
  const video = claims.video;
  const identity = typeof claims.sub === "string" ? claims.sub : "";
  if (!video?.roomJoin)
    throw new TokenError("token does not allow joining a room");
  if (!video.room) throw new TokenError("token names no room");
  if (identity === "") throw new TokenError("token has no identity");
  const sources = (video.canPublishSources ?? []).map((source) =>
    typeof source === "string" ? kSourceNames[source] : (source as TrackSource),
  );
  // LiveKit's rule: with neither publish nor subscribe set, both are allowed.
  const neither =
    video.canPublish === undefined && video.canSubscribe === undefined;
  return {
    identity,
    name: claims.name ?? "",
    metadata: claims.metadata ?? "",
    room: video.room,
    canPublish: neither || video.canPublish === true,
    canSubscribe: neither || video.canSubscribe === true,
    canPublishData: video.canPublishData !== false,
    canPublishSources: sources.filter(
      (source): source is TrackSource => source !== undefined,
    ),
    notBefore: typeof claims.nbf === "number" ? claims.nbf : 0,
  };
}

/**
 * A new token with the same grant, signed with this server's key, valid for `ttlS` from now: a connected client
 * keeps it for its reconnects, so a call outlives the token it joined with. It counts as valid since the token it
 * was refreshed from, so a removal that revokes the token someone joined with also revokes every one made from it,
 * even when the removal reaches this server only later.
 */
export async function refreshedToken(
  keys: KeySource,
  grant: Grant,
  ttlS: number,
  nowMs = Date.now(),
): Promise<string> {
  const video = {
    room: grant.room,
    roomJoin: true,
    canPublish: grant.canPublish,
    canSubscribe: grant.canSubscribe,
    canPublishData: grant.canPublishData,
    ...(grant.canPublishSources.length > 0 && {
      canPublishSources: Object.keys(kSourceNames).filter((name) =>
        grant.canPublishSources.includes(kSourceNames[name]!),
      ),
    }),
  };
  const claims = {
    iss: keys.apiKey,
    sub: grant.identity,
    jti: grant.identity,
    name: grant.name,
    ...(grant.metadata !== "" && { metadata: grant.metadata }),
    video,
    nbf: grant.notBefore,
    exp: Math.floor(nowMs / 1000) + ttlS,
  };
  return signedJwt(keys, claims);
}

/** A JWT of these claims signed with HS256 with this server's key. */
function signedJwt(keys: KeySource, claims: Record<string, unknown>): string {
  const part = (value: unknown) =>
    Buffer.from(JSON.stringify(value)).toString("base64url");
  const unsigned = `${part({ alg: "HS256", typ: "JWT" })}.${part(claims)}`;
  const signature = createHmac("sha256", secretOf(keys))
    .update(unsigned)
    .digest("base64url");
  return `${unsigned}.${signature}`;
}

/** Checks a token's signature, issuer and lifetime, and reads its claims. */
export async function verifyClaims(
  keys: KeySource,
  token: string,
): Promise<ClaimGrants> {
  if (token === "") throw new TokenError("no access token");
  try {
    return (await new TokenVerifier(keys.apiKey, secretOf(keys)).verify(
      token,
    )) as ClaimGrants;
  } catch (error) {
    if (error instanceof TokenError) throw error;
    const code = (error as { code?: string }).code;
    if (code === "ERR_JWT_EXPIRED") throw new TokenError("token is expired");
    if (code === "ERR_JWT_CLAIM_VALIDATION_FAILED")
      throw new TokenError(`token is not valid: ${(error as Error).message}`);
    throw new TokenError("token signature is not valid");
  }
}

/**
 * The signature of a webhook body, as LiveKit's receivers check it: a token of this server's key whose `sha256`
 * claim is the body's SHA-256 in base64.
 */
export async function webhookToken(keys: KeySource, body: string, nowMs = Date.now()): Promise<string> {
  const nowS = Math.floor(nowMs / 1000);
  return signedJwt(keys, {
    iss: keys.apiKey,
    nbf: nowS,
    exp: nowS + 5 * 60,
    sha256: createHash("sha256").update(body).digest("base64"),
  });
}
