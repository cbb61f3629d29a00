// The game's chunk, loaded when the game tab first opens: its frames join the gateway's catalogues as it loads.
import { registerGameFrames } from "./protocol/frames.ts";

registerGameFrames();

export { GameSidebar } from "./GameSidebar.tsx";
export { game, useGame, inStorage } from "./store/game-store.ts";
