import { ImageIcon } from "lucide-react";
import { useRef, useState } from "react";
import { IconButton } from "../../shell/ui/IconButton.tsx";

export interface BackgroundButtonProps {
  set: boolean;
  own: boolean;
  uploading: boolean;
  onChoose(file: File): void;
  onUseGeneral(): void;
  onNone(): void;
}

/** The header's button for this conversation's own chat background. */
export function BackgroundButton({
  set,
  own,
  uploading,
  onChoose,
  onUseGeneral,
  onNone,
}: BackgroundButtonProps) {
  const [open, setOpen] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const item = "block w-full rounded px-2 py-1.5 text-left text-[13px] text-text-1 hover:bg-surface-2";
  return (
    <div className="relative">
      <IconButton
        icon={ImageIcon}
        label="Plano de fundo"
        title="Plano de fundo desta conversa"
        className={`m2-press grid size-8 place-items-center rounded ${set ? "text-accent" : "text-text-2"} ${
          uploading ? "animate-pulse" : ""
        }`}
        onClick={() => setOpen((o) => !o)}
      />
      <input
        ref={chooser}
        type="file"
        hidden
        accept="image/png,image/jpeg,image/webp,image/gif"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = "";
          if (file) onChoose(file);
        }}
      />
      {open && (
        <div
          className="m2-pop absolute top-9 right-0 z-30 w-[260px] rounded-lg p-1"
          onMouseLeave={() => setOpen(false)}
        >
          <button
            type="button"
            className={item}
            onClick={() => {
              setOpen(false);
              chooser.current?.click();
            }}
          >
            Escolher imagem só pra esta conversa
          </button>
          {own && (
            <button type="button" className={item} onClick={() => (setOpen(false), onUseGeneral())}>
              Usar o fundo geral
            </button>
          )}
          <button type="button" className={item} onClick={() => (setOpen(false), onNone())}>
            Sem fundo nesta conversa
          </button>
          <p className="px-2 py-1 text-[11px] text-text-3">
            O fundo geral fica em Configurações → Aparência.
          </p>
        </div>
      )}
    </div>
  );
}
