import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "../../styles/index.css";
import { applyAccent, currentAccent } from "../styles/accent.ts";
import { startSeasonClock } from "../styles/season-clock.ts";
import { applyUiStyle } from "../styles/ui-style.ts";
import { currentUiScale, setUiScale } from "../styles/ui-scale.ts";
import { Gallery } from "./Gallery.tsx";

// Development page of every look; it is not an entry of the production build. With ?bare=1 it boots like the
// overlay (base tokens, accent only), otherwise like the main window.
const bare = new URLSearchParams(location.search).get("bare") === "1";
if (!bare) {
  setUiScale(currentUiScale());
  applyUiStyle();
  startSeasonClock();
}
applyAccent(currentAccent());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Gallery bare={bare} />
  </StrictMode>,
);
