import { Download, FolderOpen, RefreshCw, Upload } from "lucide-react";
import { useMemo, useState } from "react";
import { api } from "../../core/api.ts";
import { ignoreFailure } from "../../core/failures.ts";
import { alertDialog } from "../../shell/dialogs/dialog-queue.ts";
import { buildLogExport, revealLogFolder } from "../../shell/logging/logger.ts";
import { AppLogo } from "../../shell/logo/AppLogo.tsx";
import { platform } from "../../shell/platform/platform.ts";
import { autoUpdateEnabled, setAutoUpdate } from "../../shell/updates/auto-update-pref.ts";
import { AnchorLabel, ToggleRow, primaryButtonClass, secondaryButtonClass } from "../frame/blocks.tsx";
import { useAppVersion } from "../use-app-version.ts";
import {
  createLogSender,
  createUpdateFlow,
  UPDATE_CHECK_FAILED,
  updateButtonLabel,
  type UpdateStatus,
} from "./about-flows.ts";

function UpdateRow() {
  const [status, setStatus] = useState<UpdateStatus>({ kind: "idle" });
  const flow = useMemo(() => createUpdateFlow(platform, setStatus), []);
  if (status.kind === "available")
    return (
      <div className="mt-4 flex items-center gap-3">
        <button type="button" className={primaryButtonClass} onClick={() => void flow.install()}>
          <Download size={15} aria-hidden />
          {`Atualizar para v${status.version}`}
        </button>
      </div>
    );
  const busy = status.kind === "checking" || status.kind === "installing";
  return (
    <div className="mt-4 flex flex-wrap items-center gap-3">
      <button
        type="button"
        className={secondaryButtonClass}
        disabled={busy}
        onClick={() => void flow.check()}
      >
        <RefreshCw size={15} aria-hidden className={status.kind === "checking" ? "animate-spin" : ""} />
        {updateButtonLabel(status)}
      </button>
      {status.kind === "latest" && (
        <span className="text-[13px] text-text-2">Você já está na versão mais recente.</span>
      )}
      {status.kind === "failed" && <span className="text-[13px] text-danger">{UPDATE_CHECK_FAILED}</span>}
    </div>
  );
}

/** Name and version of the program, its updates, and the logs for support. */
export function AboutSection() {
  const version = useAppVersion();
  const [autoUpdate, setAutoUpdateOn] = useState(autoUpdateEnabled);
  const [sending, setSending] = useState(false);
  const sendLogs = useMemo(
    () =>
      createLogSender({
        build: () => buildLogExport(),
        send: (text) => api.sendLogs(text),
        alert: alertDialog,
        onBusy: setSending,
      }),
    [],
  );
  const where = platform.isDesktop ? " · desktop" : " · navegador";

  return (
    <div className="flex flex-col gap-6">
      <div className="rounded-xl bg-surface-1 p-4 ring-1 ring-line">
        <div className="flex items-center gap-3">
          <AppLogo size={40} />
          <div>
            <div className="text-[16px] font-semibold">Murvela</div>
            <div className="text-[13px] text-text-2">{`Versão ${version ?? "—"}${where}`}</div>
          </div>
        </div>
        {platform.isDesktop && (
          <>
            <UpdateRow />
            <div className="mt-4">
              <ToggleRow
                title="Atualizar automaticamente"
                hint="Baixa as versões novas sozinho e instala ao abrir o app. Desligado, você atualiza pelo botão quando quiser."
                checked={autoUpdate}
                onChange={(on) => {
                  setAutoUpdateOn(on);
                  setAutoUpdate(on);
                }}
              />
            </div>
          </>
        )}
      </div>
      <div className="rounded-xl bg-surface-1 p-4 ring-1 ring-line">
        <AnchorLabel>Deu algum problema?</AnchorLabel>
        <p className="mb-4 text-[13px] leading-relaxed text-text-2">
          Envie os logs do app pra Murvela — ajuda a gente a achar o que travou (mic, transmissão, conexão).
          Tokens e e-mail são removidos antes de enviar.
        </p>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={sending}
            onClick={() => void sendLogs()}
          >
            <Upload size={15} aria-hidden className={sending ? "animate-pulse" : ""} />
            {sending ? "Enviando…" : "Enviar logs para o suporte"}
          </button>
          {platform.isDesktop && (
            <button
              type="button"
              className={secondaryButtonClass}
              onClick={() =>
                void revealLogFolder().catch(ignoreFailure("the folder stays closed; the shell logged why"))
              }
            >
              <FolderOpen size={15} aria-hidden />
              Abrir pasta de logs
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
