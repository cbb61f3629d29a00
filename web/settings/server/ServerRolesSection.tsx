import { useEffect, useState } from "react";
import { failureText, ignoreFailure } from "../../core/failures.ts";
import { Permission, grantablePermissions, hasPermission, type RoleContext } from "../../core/permissions.ts";
import type { Server } from "../../core/records.ts";
import { useSessionActions } from "../../shell/session/SessionProvider.tsx";
import { SectionHint, secondaryButtonClass } from "../frame/blocks.tsx";
import { RoleEditor } from "./RoleEditor.tsx";
import { roleDotColor } from "../../shell/ui/RoleChip.tsx";
import {
  afterDroppingRoleEdits,
  draftOf,
  isDirty,
  moveGates,
  nextSelection,
  readOnlyLine,
  roleEditable,
  roleSaveOf,
  sortedRoles,
  type RoleDraft,
} from "./server-settings-model.ts";

export function ServerRolesSection({
  server,
  mine,
  onUnsaved,
}: {
  server: Server;
  mine: RoleContext | null;
  /** Told the name of the role whose edits are not saved, or none, so that leaving can ask first. */
  onUnsaved?: (roleName: string | null) => void;
}) {
  const actions = useSessionActions();
  const mayManage = hasPermission(mine, Permission.MANAGE_ROLES);
  const roles = sortedRoles(server);
  const ids = roles.map((r) => r.id).join(" ");
  const [selectedId, setSelectedId] = useState<string | null>(roles[0]?.id ?? null);
  const [idsSeen, setIdsSeen] = useState(ids);
  if (idsSeen !== ids) {
    setIdsSeen(ids);
    setSelectedId(nextSelection(idsSeen.split(" ").filter(Boolean), roles, selectedId));
  }
  const selected = roles.find((r) => r.id === selectedId) ?? null;
  const [draft, setDraft] = useState<RoleDraft | null>(selected ? draftOf(selected) : null);
  const [pending, setPending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);

  // A fresh working copy whenever the selected role's record changes (a save included), not on other updates.
  const selectedKey = selected ? JSON.stringify(selected) : "";
  const [keySeen, setKeySeen] = useState(selectedKey);
  if (keySeen !== selectedKey) {
    setKeySeen(selectedKey);
    setDraft(selected ? draftOf(selected) : null);
    setConfirmDelete(false);
    setError(null);
  }

  const run = async (call: () => Promise<unknown>) => {
    setPending(true);
    setError(null);
    try {
      await call();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setPending(false);
    }
  };

  const editable = selected ? roleEditable(mine, selected) : false;
  const unsaved = selected && draft && editable && isDirty(draft, selected) ? selected.name : null;
  useEffect(() => {
    onUnsaved?.(unsaved);
  }, [onUnsaved, unsaved]);
  useEffect(() => () => onUnsaved?.(null), [onUnsaved]);
  const afterAsking = (then: () => void) => afterDroppingRoleEdits(unsaved, then);

  const gates = selected ? moveGates(roles, selected.id, mine) : { canMoveUp: false, canMoveDown: false };

  return (
    <div>
      <SectionHint hint="Cargos dão permissões e cor. A ordem é a hierarquia: quem está acima gerencia quem está abaixo." />
      {/* Where the editor would be squeezed beside the list (a small window at a large UI scale), it goes below. */}
      <div className="flex flex-wrap gap-6">
        <div className="flex w-[200px] shrink-0 flex-col gap-1">
          {mayManage && (
            <button
              type="button"
              className={`${secondaryButtonClass} mb-2`}
              disabled={pending}
              onClick={() =>
                afterAsking(
                  () =>
                    void run(() =>
                      actions.createRole(server.id, {
                        name: "novo cargo",
                        color: null,
                        permissions: 0,
                        hoist: false,
                      }),
                    ),
                )
              }
            >
              Novo cargo
            </button>
          )}
          {roles.length === 0 ? (
            <p className="text-[13px] text-text-3">Nenhum cargo ainda.</p>
          ) : (
            <ul aria-label="Cargos" className="flex flex-col gap-0.5">
              {roles.map((role) => {
                const count = server.members.filter((m) => m.roleIds.includes(role.id)).length;
                const here = role.id === selectedId;
                return (
                  <li key={role.id}>
                    <button
                      type="button"
                      aria-current={here ? "true" : undefined}
                      className={`flex h-8 w-full items-center gap-2 rounded-lg px-2.5 text-left text-[13px] ${
                        here ? "bg-surface-3 text-text-1" : "text-text-2 hover:bg-surface-2"
                      }`}
                      onClick={() => {
                        if (!here) afterAsking(() => setSelectedId(role.id));
                      }}
                    >
                      <span
                        aria-hidden
                        className="size-2.5 shrink-0 rounded-full"
                        style={{ background: roleDotColor(role) }}
                      />
                      <span className="min-w-0 flex-1 truncate">{role.name}</span>
                      <span className="text-[11px] text-text-3">{count}</span>
                    </button>
                  </li>
                );
              })}
            </ul>
          )}
        </div>
        {selected && draft ? (
          <RoleEditor
            role={selected}
            draft={draft}
            editable={editable}
            grantable={grantablePermissions(mine)}
            readOnlyLine={readOnlyLine(mine, selected)}
            dirty={isDirty(draft, selected)}
            pending={pending}
            error={error}
            confirmDelete={confirmDelete}
            canMoveUp={gates.canMoveUp}
            canMoveDown={gates.canMoveDown}
            onChange={setDraft}
            onTogglePermission={(bit) => setDraft({ ...draft, permissions: draft.permissions ^ bit })}
            onSave={() => void run(() => actions.updateRole(selected.id, roleSaveOf(draft, selected)))}
            onMove={(direction) =>
              void actions.moveRole(selected.id, direction).catch(ignoreFailure("the order stays as it was"))
            }
            onDelete={() => {
              if (!confirmDelete) setConfirmDelete(true);
              else void run(() => actions.deleteRole(selected.id));
            }}
            onCancelDelete={() => setConfirmDelete(false)}
          />
        ) : (
          <p className="text-[13px] text-text-3">
            {mayManage ? "Crie um cargo para começar." : "Selecione um cargo para ver os detalhes."}
          </p>
        )}
      </div>
    </div>
  );
}
