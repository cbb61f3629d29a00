// The game's records, request bodies, frames and rules, as the client has them: the service speaks exactly those.
import { registerGameFrames } from "../../../web/game/protocol/frames.ts";

registerGameFrames();

export * from "../../../web/game/core/index.ts";
export * from "../../../web/game/protocol/requests.ts";
export {
  gameClientFrames,
  gameServerFrames,
  type GameClientFrame,
  type GameServerFrame,
  type GamePayload,
  type RoomState,
} from "../../../web/game/protocol/frames.ts";
