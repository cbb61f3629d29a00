import { ChevronDown, ChevronUp } from "lucide-react";
import { permissionOptions } from "../../core/permissions.ts";
import type { Role } from "../../core/records.ts";
import {
  AnchorLabel,
  dangerButtonClass,
  inputClass,
  primaryButtonClass,
  secondaryButtonClass,
} from "../frame/blocks.tsx";
import { permissionState, roleColorPalette, type RoleDraft } from "./server-settings-model.ts";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export interface RoleEditorProps {
  role: Role;
  draft: RoleDraft;
  editable: boolean;
  /** The permission bits the user may give; the others show but cannot be ticked. */
  grantable: number;
  /** Why the role is read-only, when it is. */
  readOnlyLine: string | null;
  dirty: boolean;
  pending: boolean;
  error: string | null;
  confirmDelete: boolean;
  canMoveUp: boolean;
  canMoveDown: boolean;
  onChange(draft: RoleDraft): void;
  onTogglePermission(bit: number): void;
  onSave(): void;
  onMove(direction: "up" | "down"): void;
  onDelete(): void;
  onCancelDelete(): void;
}

const squareButton =
  "m2-press flex size-9 shrink-0 items-center justify-center rounded-lg bg-surface-3 text-text-1 hover:bg-line disabled:pointer-events-none disabled:opacity-40";

export function RoleEditor(props: RoleEditorProps) {
  const { role, draft, editable, pending } = props;
  return (
    <div className="min-w-[280px] flex-1 basis-[280px]">
      <AnchorLabel>Nome do cargo</AnchorLabel>
      <div className="flex gap-2">
        <input
          className={inputClass}
          aria-label="Nome do cargo"
          value={draft.name}
          maxLength={32}
          disabled={!editable}
          onChange={(event) => props.onChange({ ...draft, name: event.target.value })}
        />
        {editable && (
          <>
            <IconButton
              icon={ChevronUp}
              className={squareButton}
              title="Subir na hierarquia"
              label="Subir na hierarquia"
              disabled={!props.canMoveUp || pending}
              onClick={() => props.onMove("up")}
            />
            <IconButton
              icon={ChevronDown}
              className={squareButton}
              title="Descer na hierarquia"
              label="Descer na hierarquia"
              disabled={!props.canMoveDown || pending}
              onClick={() => props.onMove("down")}
            />
          </>
        )}
      </div>
      {!editable && props.readOnlyLine && (
        <p className="mt-2 text-[12px] text-text-3">{props.readOnlyLine}</p>
      )}

      <div className="mt-6">
        <AnchorLabel>Cor</AnchorLabel>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            title="Sem cor"
            aria-label="Sem cor"
            aria-pressed={draft.color === null}
            disabled={!editable}
            className={`size-7 rounded-full bg-surface-3 text-[12px] text-text-2 disabled:opacity-50 ${
              draft.color === null ? "ring-2 ring-text-1" : ""
            }`}
            onClick={() => props.onChange({ ...draft, color: null })}
          >
            —
          </button>
          {roleColorPalette.map((colour) => (
            <button
              key={colour}
              type="button"
              aria-label={colour}
              aria-pressed={draft.color === colour}
              disabled={!editable}
              className={`size-7 rounded-full disabled:opacity-50 ${
                draft.color === colour ? "ring-2 ring-text-1 ring-offset-2 ring-offset-bg" : ""
              }`}
              style={{ background: colour }}
              onClick={() => props.onChange({ ...draft, color: colour })}
            />
          ))}
        </div>
      </div>

      <label className="mt-6 flex items-start gap-2">
        <input
          type="checkbox"
          className="mt-0.5 size-4 accent-[var(--color-accent)]"
          checked={draft.hoist}
          disabled={!editable}
          onChange={(event) => props.onChange({ ...draft, hoist: event.target.checked })}
        />
        <span>
          <span className="block text-[14px]">Exibir separado na lista de membros</span>
          <span className="block text-[12px] text-text-3">
            Membros com esse cargo aparecem num grupo próprio, acima dos demais.
          </span>
        </span>
      </label>

      <div className="mt-6">
        <AnchorLabel>Permissões</AnchorLabel>
        <ul className="flex flex-col gap-1.5">
          {permissionOptions.map((option) => {
            const state = permissionState(option.bit, draft, editable, props.grantable);
            return (
              <li key={option.bit}>
                <label
                  className={`flex items-start gap-2 rounded-lg bg-surface-2 px-3 py-2 ${
                    state.disabled ? "opacity-70" : "cursor-pointer"
                  }`}
                >
                  <input
                    type="checkbox"
                    className="mt-0.5 size-4 accent-[var(--color-accent)]"
                    checked={state.checked}
                    disabled={state.disabled}
                    onChange={() => props.onTogglePermission(option.bit)}
                  />
                  <span>
                    <span className="block text-[14px]">{option.label}</span>
                    <span className="block text-[12px] text-text-3">{option.hint}</span>
                  </span>
                </label>
              </li>
            );
          })}
        </ul>
      </div>

      {props.error && <p className="mt-3 text-[12px] text-danger">{props.error}</p>}

      {editable && (
        <div className="m2-screen-foot mt-6 flex flex-wrap items-center gap-2">
          <button
            type="button"
            className={`${primaryButtonClass} whitespace-nowrap`}
            disabled={!props.dirty || pending}
            onClick={props.onSave}
          >
            {pending ? "Salvando…" : "Salvar alterações"}
          </button>
          <span className="flex-1" />
          {props.confirmDelete ? (
            <span className="flex items-center gap-2 text-[13px]">
              <span>{`Excluir “${role.name}”?`}</span>
              <button type="button" className={secondaryButtonClass} onClick={props.onCancelDelete}>
                Cancelar
              </button>
              <button type="button" className={dangerButtonClass} disabled={pending} onClick={props.onDelete}>
                Excluir
              </button>
            </span>
          ) : (
            <button type="button" className={dangerButtonClass} onClick={props.onDelete}>
              Excluir cargo
            </button>
          )}
        </div>
      )}
    </div>
  );
}
