import { useEffect } from "react";
import { closeSettings, useSettingsDoor } from "./settings-door.ts";
import { SettingsModal } from "./SettingsModal.tsx";

/** The main window's settings modal, shown while the settings door is open. */
export function SettingsHost() {
  const door = useSettingsDoor();
  // Signing out unmounts the host: the next account starts with the settings closed.
  useEffect(() => closeSettings, []);
  return <SettingsModal open={door.open} onClose={closeSettings} initialSection={door.section} />;
}
