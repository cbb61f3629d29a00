import type { ShareLostCause } from "../../core/session/state.ts";
import type { PlatformOs } from "../../shell/platform/types.ts";

// Who stopped a capture the user did not stop: the system the program runs on, by its own name.
const CAPTURE_OWNER: Record<PlatformOs, string> = {
  windows: "o Windows",
  linux: "o Linux",
  macos: "o macOS",
  web: "o navegador",
};

/** The notice of a share that ended by itself: its capture stopped, or its connection to the room was lost. */
export function shareLostNotice(os: PlatformOs, cause: ShareLostCause = "capture"): string {
  if (cause === "connection")
    return (
      "Sua transmissão caiu — a conexão com o servidor da chamada se perdeu e a transmissão foi encerrada. " +
      "Quando a conexão voltar, transmita de novo."
    );
  return (
    `Sua transmissão caiu — ${CAPTURE_OWNER[os]} interrompeu a captura (comum em jogo fullscreen; use ` +
    `"janela sem bordas"). Transmita de novo.`
  );
}
