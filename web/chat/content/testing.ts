// Helpers for the chat's component tests: the page's dialog queue as a list, and answering its head.
import {
  settleDialog,
  subscribeDialogs,
  type DialogRequest,
  type DialogResult,
} from "../../shell/dialogs/dialog-queue.ts";

export function dialogHead(): DialogRequest | null {
  let head: DialogRequest | null = null;
  subscribeDialogs((h) => (head = h))();
  return head;
}

export function answerDialog(result: DialogResult): void {
  const head = dialogHead();
  if (!head) throw new Error("no dialog is open");
  settleDialog(head.id, result);
}

export function drainDialogs(): void {
  for (let head = dialogHead(); head; head = dialogHead()) settleDialog(head.id, false);
}
