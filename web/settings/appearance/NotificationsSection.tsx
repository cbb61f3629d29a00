import { useState } from "react";
import { loadNotifyPrefs, saveNotifyPrefs, type NotifyPrefs } from "../../shell/prefs/storage.ts";
import { setSoundsEnabled, soundEffects, soundsEnabled } from "../../voice/sounds.ts";
import { AnchorLabel, SectionHint, ToggleRow } from "../frame/blocks.tsx";

/** Desktop notifications for private and server messages, and the interface sounds. */
export function NotificationsSection() {
  const [prefs, setPrefs] = useState<NotifyPrefs>(loadNotifyPrefs);
  const [sounds, setSounds] = useState(soundsEnabled);
  const change = (field: keyof NotifyPrefs, on: boolean) => {
    const next = { ...prefs, [field]: on };
    saveNotifyPrefs(next);
    setPrefs(next);
  };
  return (
    <>
      <SectionHint hint="O que te avisa quando a Murvela não está na frente, e os sons do app." />
      <div className="flex flex-col gap-6">
        <div>
          <AnchorLabel>Notificações do sistema</AnchorLabel>
          <p className="mb-3 text-[13px] leading-relaxed text-text-2">
            Status “Ocupado” (clique no seu nome, embaixo à esquerda) silencia tudo.
          </p>
          <ToggleRow
            title="Mensagens privadas"
            hint="Quando você não está olhando a conversa."
            checked={prefs.dms}
            onChange={(on) => change("dms", on)}
          />
          <ToggleRow
            title="Mensagens nos servidores"
            hint="Só com a Murvela em segundo plano."
            checked={prefs.servers}
            onChange={(on) => change("servers", on)}
          />
        </div>
        <div>
          <AnchorLabel>Sons</AnchorLabel>
          <ToggleRow
            title="Sons da interface"
            hint="Entrar/sair da sala, mutar, live, mensagem privada…"
            checked={sounds}
            onChange={(on) => {
              setSounds(on);
              setSoundsEnabled(on);
              if (on) soundEffects.join();
            }}
          />
        </div>
      </div>
    </>
  );
}
