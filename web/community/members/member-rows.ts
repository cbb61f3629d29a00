// The member panel as one flat list of rows to window: each group's heading, its members, and the gap after it.
import type { Member } from "../../core/records.ts";
import type { MemberGroup } from "./group-members.ts";

export type MemberListRow =
  | { kind: "heading"; key: string; group: number }
  | { kind: "member"; key: string; group: number; member: Member }
  | { kind: "gap"; key: string; group: number };

export const MEMBER_ROW_PX = 40;
export const GROUP_GAP_PX = 12;
// The heading's height before it is measured.
export const HEADING_GUESS_PX = 21;

export interface MemberListRows {
  rows: MemberListRow[];
  /** Per group, the index of its heading and of the gap that closes it. */
  spans: { heading: number; gap: number }[];
}

export function memberListRows(groups: readonly MemberGroup[]): MemberListRows {
  const rows: MemberListRow[] = [];
  const spans: MemberListRows["spans"] = [];
  groups.forEach((g, group) => {
    const heading = rows.length;
    rows.push({ kind: "heading", key: `h:${g.key}`, group });
    for (const member of g.members)
      rows.push({ kind: "member", key: `m:${g.key}:${member.id}`, group, member });
    spans.push({ heading, gap: rows.length });
    rows.push({ kind: "gap", key: `g:${g.key}`, group });
  });
  return { rows, spans };
}
