import { safeRoleColor } from "../../core/permissions.ts";
import type { Role } from "../../core/records.ts";

const NO_COLOUR = "#8a8f98";

export const roleDotColor = (role: Pick<Role, "color">): string => safeRoleColor(role.color) ?? NO_COLOUR;

/** A role's name beside a dot in its colour. */
export function RoleChip({ role }: { role: Pick<Role, "name" | "color"> }) {
  return (
    <span className="inline-flex h-[18px] items-center gap-1 rounded bg-surface-3 px-1.5 text-[10px] text-text-1">
      <span
        aria-hidden
        className="size-1.5 shrink-0 rounded-full"
        style={{ background: roleDotColor(role) }}
      />
      {role.name}
    </span>
  );
}
