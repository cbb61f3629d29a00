// The server API's room service over Twirp (JSON over HTTP POST), as LiveKit's server SDKs call it: only what the
// local service uses, removing a participant.
import type { IncomingMessage, ServerResponse } from "node:http";
import type { JsonValue } from "@bufbuild/protobuf";
import { DisconnectReason, RoomParticipantIdentity } from "@livekit/protocol";
import { TokenError, verifyClaims, type KeySource } from "./auth.ts";
import { readJson } from "./request-body.ts";
import type { Participant } from "./participant.ts";
import type { Revocations } from "./revocations.ts";
import type { Rooms } from "./room.ts";

export const kRoomServicePrefix = "/twirp/livekit.RoomService/";

function twirpError(
  res: ServerResponse,
  status: number,
  code: string,
  msg: string,
): void {
  res.writeHead(status, { "content-type": "application/json" });
  res.end(JSON.stringify({ code, msg }));
}

export interface RoomServiceDeps {
  keys: KeySource;
  rooms: Rooms<Participant>;
  revocations: Revocations;
  log: (line: string) => void;
}

/**
 * Answers one call of the room service. The caller's bearer token must be signed with this server's key and carry
 * the room-admin grant for the room it names.
 */
export async function handleRoomService(
  deps: RoomServiceDeps,
  method: string,
  req: IncomingMessage,
  res: ServerResponse,
): Promise<void> {
  if (req.method !== "POST")
    return twirpError(res, 405, "bad_route", "the room service takes POST");
  if (method !== "RemoveParticipant")
    return twirpError(res, 404, "bad_route", `no method ${method}`);
  const bearer =
    /^Bearer (\S+)$/i.exec(req.headers.authorization ?? "")?.[1] ?? "";
  let claims;
  try {
    claims = await verifyClaims(deps.keys, bearer);
  } catch (error) {
    const msg =
      error instanceof TokenError ? error.message : "token is not valid";
    return twirpError(res, 401, "unauthenticated", msg);
  }
  if (!/^application\/json\b/i.test(req.headers["content-type"] ?? ""))
    return twirpError(res, 415, "malformed", "only JSON bodies are read");
  let request: RoomParticipantIdentity;
  try {
    request = RoomParticipantIdentity.fromJson(
      (await readJson(req)) as JsonValue,
      { ignoreUnknownFields: true },
    );
  } catch (error) {
    return twirpError(res, 400, "malformed", (error as Error).message);
  }
  if (claims.video?.roomAdmin !== true || claims.video.room !== request.room)
    return twirpError(
      res,
      403,
      "permission_denied",
      "the token does not administer this room",
    );

  // Like LiveKit: tokens that became valid before the removal (a minute ahead when none is given) stop joining.
  const revokeAtS =
    request.revokeTokenTs > 0n
      ? Number(request.revokeTokenTs)
      : Math.floor(Date.now() / 1000) + 60;
  deps.revocations.revoke(request.room, request.identity, revokeAtS);
  deps.log(
    `tokens of ${request.identity} for ${request.room} valid before ${revokeAtS} revoked`,
  );
  const participant = deps.rooms
    .get(request.room)
    ?.participants.get(request.identity);
  if (!participant)
    return twirpError(res, 404, "not_found", "participant not found");
  // A removal that reaches this server late (it was away) leaves who came back with a token from after it, as a
  // kicked member let back in does.
  if (participant.grant.notBefore >= revokeAtS) {
    deps.log(
      `${request.identity} stays in ${request.room}: joined with a token valid since ${participant.grant.notBefore}`,
    );
    res.writeHead(200, { "content-type": "application/json" });
    res.end("{}");
    return;
  }
  participant.close(
    DisconnectReason.PARTICIPANT_REMOVED,
    "removed by the server API",
  );
  deps.log(`${request.identity} removed from ${request.room}`);
  res.writeHead(200, { "content-type": "application/json" });
  res.end("{}");
}
