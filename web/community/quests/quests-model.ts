// The quest list's counts and the rename rule.
import type { Quest } from "../../core/records.ts";

export function splitQuests(quests: readonly Quest[]): { open: Quest[]; done: Quest[] } {
  return { open: quests.filter((q) => !q.done), done: quests.filter((q) => q.done) };
}

/** "1 aberta · 2 concluídas". */
export function questCounts(open: number, done: number): string {
  return `${open} ${open === 1 ? "aberta" : "abertas"} · ${done} ${done === 1 ? "concluída" : "concluídas"}`;
}

/** The title a rename should send, or none when it would change nothing. */
export function renamedTitle(quests: readonly Quest[], id: string, typed: string): string | null {
  const quest = quests.find((q) => q.id === id);
  const title = typed.trim();
  if (!quest || title === "" || title === quest.title) return null;
  return title;
}
