// The page's one queue of confirmations and alerts: every view asks through here instead of the browser's dialogs.
// Only the head is shown; the queue outlives every component, so a request made while nothing renders waits.

export type DialogResult = boolean | "extra";

export interface DialogRequest {
  id: number;
  kind: "confirm" | "alert";
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string | null;
  danger: boolean;
  extraLabel: string | null;
  settle(result: DialogResult): void;
}

export interface ConfirmOptions {
  title?: string;
  message: string;
  confirmLabel?: string;
  cancelLabel?: string;
  danger?: boolean;
  extraLabel?: string;
}

export interface AlertOptions {
  title?: string;
  message: string;
  okLabel?: string;
}

type Listener = (head: DialogRequest | null) => void;

let queue: DialogRequest[] = [];
let nextId = 1;
const listeners = new Set<Listener>();

function notify(): void {
  const head = queue[0] ?? null;
  for (const listener of [...listeners]) listener(head);
}

function enqueue(request: Omit<DialogRequest, "id">): void {
  queue = [...queue, { ...request, id: nextId++ }];
  notify();
}

/** Resolves true when confirmed, false when cancelled, "extra" for the extra button. Never rejects. */
export function confirmDialog({
  title = "Tem certeza?",
  message,
  confirmLabel = "Confirmar",
  cancelLabel = "Cancelar",
  danger = false,
  extraLabel,
}: ConfirmOptions): Promise<DialogResult> {
  return new Promise((resolve) => {
    enqueue({
      kind: "confirm",
      title,
      message,
      confirmLabel,
      cancelLabel,
      danger,
      extraLabel: extraLabel ?? null,
      settle: resolve,
    });
  });
}

/** Resolves once dismissed, however that happened. */
export function alertDialog({ title = "Ops", message, okLabel = "Entendi" }: AlertOptions): Promise<void> {
  return new Promise((resolve) => {
    enqueue({
      kind: "alert",
      title,
      message,
      confirmLabel: okLabel,
      cancelLabel: null,
      danger: false,
      extraLabel: null,
      settle: () => resolve(),
    });
  });
}

export function settleDialog(id: number, result: DialogResult): void {
  const request = queue.find((r) => r.id === id);
  if (!request) return;
  queue = queue.filter((r) => r !== request);
  request.settle(result);
  notify();
}

/** The listener hears the current head at once, then after every change. */
export function subscribeDialogs(listener: Listener): () => void {
  listeners.add(listener);
  listener(queue[0] ?? null);
  return () => {
    listeners.delete(listener);
  };
}
