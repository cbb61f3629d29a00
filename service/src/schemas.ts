// The client's own records, request schemas, frame catalogues and rules: the service speaks exactly what it reads.
// The game's frames join the catalogues before anything reads them.
import "./game/game-schemas.ts";

export * from "../../web/core/records.ts";
export * from "../../web/core/requests.ts";
export * from "../../web/core/names.ts";
export * from "../../web/core/permissions.ts";
export {
  clientMessages,
  serverMessages,
  ReadyPayload,
  type ClientMessage,
  type ServerMessage,
} from "../../web/core/gateway-messages.ts";
