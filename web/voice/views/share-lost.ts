import type { PlatformOs } from "../../shell/platform/types.ts";

// Who stopped a capture the user did not stop: the system the program runs on, by its own name.
const CAPTURE_OWNER: Record<PlatformOs, string> = {
  windows: "o Windows",
  linux: "o Linux",
  macos: "o macOS",
  web: "o navegador",
};

/** The notice of a share that ended by itself. */
export function shareLostNotice(os: PlatformOs): string {
  return (
    `Sua transmissão caiu — ${CAPTURE_OWNER[os]} interrompeu a captura (comum em jogo fullscreen; use ` +
    `"janela sem bordas"). Transmita de novo.`
  );
}
