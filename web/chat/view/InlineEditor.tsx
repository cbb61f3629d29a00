import { useEffect, useRef, useState } from "react";
import { MESSAGE_MAX } from "../../core/records.ts";

export interface InlineEditorProps {
  initial: string;
  onSave(text: string): void;
  onCancel(): void;
}

/** Edits a message in place: Enter or leaving saves, Escape cancels (and the blur that follows saves nothing). */
export function InlineEditor({ initial, onSave, onCancel }: InlineEditorProps) {
  const [text, setText] = useState(initial);
  const done = useRef(false);
  const input = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    const el = input.current;
    if (!el) return;
    el.focus();
    el.setSelectionRange(el.value.length, el.value.length);
  }, []);

  const finish = (save: boolean) => {
    if (done.current) return;
    done.current = true;
    if (save) onSave(text);
    else onCancel();
  };

  return (
    <div className="mt-1">
      <textarea
        ref={input}
        value={text}
        maxLength={MESSAGE_MAX}
        rows={Math.min(8, text.split("\n").length)}
        aria-label="Editar mensagem"
        className="m2-composer w-full resize-none rounded-md px-3 py-2 text-[14px] text-text-1 outline-none"
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            finish(true);
          } else if (event.key === "Escape") {
            event.preventDefault();
            event.stopPropagation();
            finish(false);
          }
        }}
        onBlur={() => finish(true)}
      />
      <div className="text-[11px] text-text-3">Enter salva · Esc cancela</div>
    </div>
  );
}

/** What an edit sends: the trimmed text, or null when there is nothing to change. */
export function editedText(text: string, stored: string): string | null {
  const trimmed = text.trim();
  return trimmed !== "" && trimmed !== stored ? trimmed : null;
}
