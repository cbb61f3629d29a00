// The main window's own code: its root and what starts beside it. Only the main window loads this chunk; the
// companion windows never parse the app, its views or the voice engine.
export { App as Root } from "../App.tsx";
export { startAudioProbe } from "../../voice/audio-probe.ts";
