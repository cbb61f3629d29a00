import { Info, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { settleDialog, subscribeDialogs, type DialogRequest, type DialogResult } from "./dialog-queue.ts";
import { useEscapeLayer } from "../ui/escape-layers.ts";
import { useFocusTrap } from "../ui/focus-trap.ts";

const buttonBase =
  "m2-press h-9 rounded-full px-4 text-[13px] font-semibold outline-none focus-visible:ring-2";
const confirmTone = (danger: boolean) =>
  danger ? "bg-danger text-white" : "m2-primary bg-accent text-white";
const quietTone = "bg-surface-2 text-text-1 hover:bg-surface-3";

/** Shows the head of the dialog queue; rendered once by the application root. */
export function DialogHost() {
  const [head, setHead] = useState<DialogRequest | null>(null);
  const confirmRef = useRef<HTMLButtonElement>(null);
  const scrim = useRef<HTMLDivElement>(null);
  useFocusTrap(scrim, head !== null);

  useEffect(() => subscribeDialogs(setHead), []);
  useEscapeLayer(head !== null, () => head && settleDialog(head.id, false));

  useEffect(() => {
    if (!head) return;
    confirmRef.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      settleDialog(head.id, true);
    };
    // Capture phase, and stopped there, so a view's own Enter handling never sees the key meant for the dialog.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [head]);

  if (!head) return null;
  const settle = (result: DialogResult) => settleDialog(head.id, result);
  const titleId = `m2-dialog-title-${head.id}`;
  const stacked = head.kind === "confirm" && head.extraLabel !== null;

  const confirmButton = (
    <button
      ref={confirmRef}
      type="button"
      className={`${buttonBase} ${confirmTone(head.danger)} ${stacked ? "w-full" : ""}`}
      onClick={() => settle(true)}
    >
      {head.confirmLabel}
    </button>
  );
  const cancelButton =
    head.kind === "confirm" && head.cancelLabel !== null ? (
      <button
        type="button"
        className={`${buttonBase} ${quietTone} ${stacked ? "w-full" : ""}`}
        onClick={() => settle(false)}
      >
        {head.cancelLabel}
      </button>
    ) : null;

  return (
    <div
      ref={scrim}
      className="m2-scrim fixed inset-0 z-dialog flex items-center justify-center bg-black/60 p-4 outline-none"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby={titleId}
      onMouseDown={() => settle(false)}
    >
      <div
        className="m2-sheet m2-dialog w-full max-w-[380px] rounded-[var(--radius-xl)] p-5"
        onMouseDown={(event) => event.stopPropagation()}
      >
        <div className="flex items-start gap-3">
          <div
            className={`flex size-9 shrink-0 items-center justify-center rounded-full ${
              head.danger
                ? "bg-[rgb(var(--danger-rgb)/16%)] text-danger"
                : "bg-[rgb(var(--accent-rgb)/16%)] text-accent"
            }`}
          >
            {head.danger ? <TriangleAlert size={18} aria-hidden /> : <Info size={18} aria-hidden />}
          </div>
          <div className="min-w-0 flex-1">
            <h2 id={titleId} className="text-[15px] font-semibold">
              {head.title}
            </h2>
            <p className="mt-1 whitespace-pre-line text-[13px] text-text-2">{head.message}</p>
          </div>
        </div>
        {stacked ? (
          <div className="mt-5 flex flex-col gap-2">
            {confirmButton}
            <button
              type="button"
              className={`${buttonBase} ${quietTone} w-full`}
              onClick={() => settle("extra")}
            >
              {head.extraLabel}
            </button>
            {cancelButton}
          </div>
        ) : (
          <div className="mt-5 flex justify-end gap-2">
            {cancelButton}
            {confirmButton}
          </div>
        )}
        <p className="mt-3 text-center text-[11px] text-text-3">Enter confirma · Esc cancela</p>
      </div>
    </div>
  );
}
