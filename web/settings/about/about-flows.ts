import type { DownloadProgress } from "../../shell/platform/types.ts";

export type UpdateStatus =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "available"; version: string }
  | { kind: "latest" }
  | { kind: "failed" }
  | { kind: "installing"; progress: number | null };

/** What the row says after a check that could not reach an answer. */
export const UPDATE_CHECK_FAILED = "Não deu para procurar atualização agora. Tente de novo daqui a pouco.";

export interface UpdateBridge {
  checkForUpdate(): Promise<{ version: string } | null>;
  installUpdate(onProgress?: DownloadProgress): Promise<void>;
}

/** The text of the update button for every status but "available", which offers the found version instead. */
export function updateButtonLabel(status: UpdateStatus): string {
  if (status.kind === "checking") return "Procurando…";
  if (status.kind === "installing")
    return status.progress === null ? "Baixando…" : `Baixando… ${status.progress}%`;
  return "Procurar atualização";
}

/** The About section's own check and install; a failed check is told apart from finding nothing. */
export function createUpdateFlow(bridge: UpdateBridge, set: (status: UpdateStatus) => void) {
  return {
    async check(): Promise<void> {
      set({ kind: "checking" });
      let found: { version: string } | null;
      try {
        found = await bridge.checkForUpdate();
      } catch {
        // The bridge logged why.
        return set({ kind: "failed" });
      }
      set(found ? { kind: "available", version: found.version } : { kind: "latest" });
    },
    async install(): Promise<void> {
      set({ kind: "installing", progress: null });
      try {
        // The bridge restarts the program once the install is done.
        await bridge.installUpdate((progress) => set({ kind: "installing", progress }));
      } catch {
        set({ kind: "idle" });
      }
    },
  };
}

export interface LogSendDeps {
  build(): Promise<string>;
  send(text: string): Promise<unknown>;
  alert(options: { title: string; message: string }): Promise<void>;
  onBusy(busy: boolean): void;
}

/** Sends the redacted log export once at a time: a second click while one runs does nothing. */
export function createLogSender(deps: LogSendDeps) {
  let busy = false;
  return async function sendLogs(): Promise<void> {
    if (busy) return;
    busy = true;
    deps.onBusy(true);
    try {
      let sent = true;
      try {
        await deps.send(await deps.build());
      } catch {
        sent = false;
      }
      await deps.alert(
        sent
          ? {
              title: "Logs enviados",
              message: "Prontinho! A Murvela recebeu seus logs. Obrigado por ajudar. 🧡",
            }
          : {
              title: "Não deu pra enviar",
              message: "Falhou ao enviar os logs. Tente de novo daqui a pouco.",
            },
      );
    } finally {
      busy = false;
      deps.onBusy(false);
    }
  };
}
