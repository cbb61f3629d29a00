// Whom the party panel offers to invite, and what it says when there is nobody.
import { PARTY_MAX, type Party } from "../core/records.ts";

export interface InviteChoice {
  userId: string;
  name: string;
}

export interface InviteList {
  choices: InviteChoice[];
  /** Members and pending invitations already make a full party. */
  full: boolean;
  /** The text shown instead of the list when there is nobody to invite. */
  nobody: string | null;
}

export function inviteList(
  party: Party | null,
  selfId: string,
  cats: Record<string, { name: string }>,
): InviteList {
  const taken = new Set<string>([selfId]);
  for (const member of party?.members ?? []) taken.add(member.userId);
  for (const pending of party?.pending ?? []) taken.add(pending.userId);
  const choices = Object.entries(cats)
    .filter(([userId]) => !taken.has(userId))
    .map(([userId, cat]) => ({ userId, name: cat.name }));
  const full = (party?.members.length ?? 1) + (party?.pending.length ?? 0) >= PARTY_MAX;
  const nobody =
    choices.length > 0
      ? null
      : Object.keys(cats).length <= 1
        ? "Não tem mais ninguém nesta cabana. Visite alguém ou chame um amigo pra cá."
        : "Todo mundo daqui já está no grupo.";
  return { choices, full, nobody };
}
