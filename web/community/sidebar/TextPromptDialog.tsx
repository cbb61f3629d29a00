// One text field in a small modal: create and rename.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { ModalSheet, fieldClass, primaryButton, quietButton } from "../../shell/ui/ModalSheet.tsx";

interface Props {
  open: boolean;
  title: string;
  placeholder: string;
  submitLabel: string;
  initial?: string;
  onSubmit(text: string): Promise<unknown>;
  onClose(): void;
}

export function TextPromptDialog(props: Props) {
  if (!props.open) return null;
  return <TextPromptSheet {...props} />;
}

function TextPromptSheet({ title, placeholder, submitLabel, initial = "", onSubmit, onClose }: Props) {
  const [text, setText] = useState(initial);
  const [pending, setPending] = useState(false);
  const [failed, setFailed] = useState(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => void (alive.current = false);
  }, []);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const trimmed = text.trim();
    if (!trimmed || pending) return;
    setPending(true);
    setFailed(false);
    try {
      await onSubmit(trimmed);
      if (alive.current) onClose();
    } catch {
      if (alive.current) {
        setFailed(true);
        setPending(false);
      }
    }
  };

  return (
    <ModalSheet label={title} width="max-w-[340px]" onClose={onClose}>
      <form onSubmit={(event) => void submit(event)}>
        <h2 className="text-[15px] font-semibold">{title}</h2>
        <input
          autoFocus
          value={text}
          placeholder={placeholder}
          aria-label={title}
          className={`${fieldClass} mt-3`}
          onChange={(event) => setText(event.target.value)}
        />
        {failed && (
          <p role="alert" className="mt-2 text-[13px] text-danger-soft">
            Não deu certo. Tenta de novo.
          </p>
        )}
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" className={quietButton} onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" className={primaryButton} disabled={pending || text.trim() === ""}>
            {pending ? "…" : submitLabel}
          </button>
        </div>
      </form>
    </ModalSheet>
  );
}
