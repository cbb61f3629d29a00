import { Check } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ignoreFailure, failureText } from "../../core/failures.ts";
import { Permission, hasPermission, type RoleContext } from "../../core/permissions.ts";
import type { Server } from "../../core/records.ts";
import { inviteLink } from "../../core/session/invites.ts";
import { ImageCropper } from "../../shell/ui/image-cropper/ImageCropper.tsx";
import { IMAGE_TYPES, cropFor, skipsCropper } from "../../shell/ui/image-cropper/picture-choice.ts";
import { initialsOf } from "../../shell/avatar/avatar-looks.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import {
  AnchorLabel,
  SectionHint,
  inputClass,
  primaryButtonClass,
  secondaryButtonClass,
} from "../frame/blocks.tsx";

const COPIED_MS = 1200;

export function ServerOverviewSection({ server, mine }: { server: Server; mine: RoleContext | null }) {
  const actions = useSessionActions();
  const mayEdit = hasPermission(mine, Permission.MANAGE_SERVER);
  const [name, setName] = useState(server.name);
  const [saving, setSaving] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [iconError, setIconError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [crop, setCrop] = useState<Blob | null>(null);
  const [copied, setCopied] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);

  const [nameSeen, setNameSeen] = useState(server.name);
  if (nameSeen !== server.name) {
    setNameSeen(server.name);
    setName(server.name);
  }
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);

  const upload = async (image: Blob) => {
    setUploading(true);
    setIconError(null);
    try {
      await actions.uploadServerIcon(server.id, image);
    } catch {
      setIconError("Não deu para trocar o ícone.");
    } finally {
      setUploading(false);
    }
  };

  const trimmed = name.trim();
  const save = async () => {
    if (!mayEdit || saving || trimmed === "" || trimmed === server.name) return;
    setSaving(true);
    setError(null);
    try {
      await actions.renameServer(server.id, trimmed);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const protect = async (on: boolean) => {
    setSaving(true);
    setError(null);
    try {
      await actions.setCaptureProtected(server.id, on);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const link = inviteLink(server.inviteCode);
  const errorLine = error && <p className="mt-2 text-[12px] text-danger">{error}</p>;

  return (
    <div>
      <SectionHint hint="Nome, ícone e convite do servidor." />
      <div className="flex items-start gap-5">
        <button
          type="button"
          aria-label="Ícone do servidor"
          title={mayEdit ? "Trocar ícone" : undefined}
          disabled={!mayEdit || uploading}
          className="group relative size-20 shrink-0 overflow-hidden rounded-full bg-surface-3 text-[22px] font-semibold text-text-1"
          onClick={() => chooser.current?.click()}
        >
          {server.image ? (
            <img src={server.image} alt="" className="size-full object-cover" />
          ) : (
            <span>{initialsOf(server.name)}</span>
          )}
          {mayEdit && (
            <span
              className={`absolute inset-0 flex items-center justify-center bg-black/60 text-[12px] text-white ${
                uploading ? "" : "opacity-0 group-hover:opacity-100"
              }`}
            >
              {uploading ? "…" : "Trocar"}
            </span>
          )}
        </button>
        <input
          ref={chooser}
          type="file"
          hidden
          accept={IMAGE_TYPES}
          data-testid="server-icon-file"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (!file) return;
            if (skipsCropper(file)) void upload(file);
            else setCrop(file);
          }}
        />
        <div className="min-w-0 flex-1">
          <AnchorLabel>Nome do servidor</AnchorLabel>
          <div className="flex gap-2">
            <input
              className={inputClass}
              aria-label="Nome do servidor"
              value={name}
              maxLength={60}
              disabled={!mayEdit}
              onChange={(event) => setName(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter") void save();
              }}
            />
            {mayEdit && (
              <button
                type="button"
                className={primaryButtonClass}
                disabled={saving || trimmed === "" || trimmed === server.name}
                onClick={() => void save()}
              >
                {saving ? "Salvando…" : "Salvar"}
              </button>
            )}
          </div>
          {errorLine}
          {iconError && <p className="mt-2 text-[12px] text-danger">{iconError}</p>}
        </div>
      </div>

      <div className="mt-8">
        <AnchorLabel>Convite</AnchorLabel>
        <p className="mb-2 text-[13px] text-text-2">
          Mande o link: quem abrir entra no servidor (se ainda não tiver conta, entra depois de criar/entrar).
          O código também vale no “+” → “Entrar com convite”.
        </p>
        <div className="flex flex-wrap items-center gap-2">
          <code
            data-testid="invite-link"
            className="min-w-0 flex-1 select-text truncate rounded-lg bg-surface-2 px-3 py-2 font-mono text-[13px]"
          >
            {link}
          </code>
          <button
            type="button"
            className={secondaryButtonClass}
            onClick={() =>
              void navigator.clipboard
                .writeText(link)
                .then(() => setCopied(true))
                .catch(ignoreFailure("the link stays selectable in the box"))
            }
          >
            {copied ? (
              <>
                <Check size={14} aria-hidden /> Copiado
              </>
            ) : (
              "Copiar"
            )}
          </button>
          {mayEdit && (
            <button
              type="button"
              className={secondaryButtonClass}
              title="Gera um novo código; o antigo para de funcionar"
              onClick={() =>
                void actions.regenerateInvite(server.id).catch(ignoreFailure("the old code keeps working"))
              }
            >
              Gerar novo
            </button>
          )}
        </div>
      </div>

      <div className="mt-8">
        <AnchorLabel>Proteção contra print e gravação</AnchorLabel>
        <p className="mb-2 text-[13px] text-text-2">
          Ligado, no app do computador a janela da Murvela sai preta em prints e gravações de tela enquanto
          este servidor estiver aberto (como os players de filme fazem). No navegador não existe esse
          bloqueio.
        </p>
        <p className="mb-2 text-[12px] text-text-3">
          No Linux a janela só fica de fora das transmissões de tela da própria Murvela; prints e gravadores
          de outros programas ainda a veem.
        </p>
        <label className="flex items-center gap-2 text-[14px]">
          <input
            type="checkbox"
            className="size-4 accent-[var(--color-accent)]"
            checked={server.captureProtected}
            disabled={!mayEdit || saving}
            onChange={(event) => void protect(event.target.checked)}
          />
          Bloquear print e gravação neste servidor
        </label>
        {errorLine}
      </div>

      <ImageCropper
        file={crop}
        {...cropFor("server-icon")}
        onCancel={() => setCrop(null)}
        onDone={(image) => {
          setCrop(null);
          void upload(image);
        }}
      />
    </div>
  );
}
