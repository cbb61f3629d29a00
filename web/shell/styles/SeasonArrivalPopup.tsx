import { useCallback, useState } from "react";
import { PAGE_EVENTS } from "../prefs/keys.ts";
import { usePageEvents } from "./page-events.ts";
import {
  SEASON_TEXTS,
  markSeasonArrivalSeen,
  isSeasonArrivalSeen,
  setSeasonFlag,
  useSeason,
} from "./seasons.ts";
import { isUiStyleChosen } from "./ui-style.ts";
import { CloseButton } from "../ui/CloseButton.tsx";

const UI_VERSION_EVENTS = [PAGE_EVENTS.uiVersion] as const;

/** Tells a user who already picked a style that the season has arrived, once per season year. */
export function SeasonArrivalPopup() {
  const season = useSeason();
  const [chosen, setChosen] = useState(isUiStyleChosen);
  const [dismissed, setDismissed] = useState(false);
  const onUiVersion = useCallback(() => setChosen(isUiStyleChosen()), []);
  usePageEvents(UI_VERSION_EVENTS, onUiVersion);

  const active = season.active;
  if (active === null || !chosen || dismissed || isSeasonArrivalSeen(active)) return null;
  const texts = SEASON_TEXTS[active];
  const love = () => {
    markSeasonArrivalSeen(active);
    setDismissed(true);
  };
  const turnOff = () => {
    love();
    setSeasonFlag(active, "off", true);
  };
  return (
    <div
      role="status"
      className="m2-pop fixed right-3 bottom-24 left-3 z-40 rounded-2xl p-4 md:right-5 md:bottom-5 md:left-auto md:w-[320px]"
    >
      <CloseButton
        className="m2-press absolute top-2 right-2 grid size-7 place-items-center rounded-full text-text-2 hover:bg-surface-2"
        onClose={love}
      />
      <p className="pr-6 text-[14px] font-bold text-text-1">{texts.arrivalTitle}</p>
      <p className="mt-1.5 text-[12.5px] leading-snug text-text-2">{texts.arrivalBody}</p>
      <div className="mt-3 flex gap-2">
        <button
          type="button"
          className="m2-press m2-primary rounded-full bg-accent px-4 py-1.5 text-[13px] font-semibold text-bg"
          onClick={love}
        >
          Adorei
        </button>
        <button
          type="button"
          className="m2-press rounded-full bg-surface-2 px-4 py-1.5 text-[13px] font-medium text-text-1 hover:bg-surface-3"
          onClick={turnOff}
        >
          Desligar
        </button>
      </div>
    </div>
  );
}
