import { useRef, useState, type CSSProperties, type ReactNode } from "react";
import { Hash, Headphones, Mic, MonitorUp, PhoneOff, Plus, Send, Video, Volume2 } from "lucide-react";
import { Avatar } from "../avatar/Avatar.tsx";
import { confirmDialog } from "../dialogs/dialog-queue.ts";
import { DialogHost } from "../dialogs/DialogHost.tsx";
import type { PresenceStatus } from "../avatar/avatar-looks.ts";
import type { AnimatedIconHandle } from "../icons/animated-icon.tsx";
import { ANIMATED_ICONS, SearchIcon } from "../icons/icons.tsx";
import { Backdrop } from "../styles/Backdrop.tsx";
import { SeasonArrivalPopup } from "../styles/SeasonArrivalPopup.tsx";
import { SeasonDecor } from "../styles/SeasonDecor.tsx";
import { StyleCards, StyleMiniature } from "../styles/StyleCards.tsx";
import { usePulseClock } from "../styles/pulse-clock.ts";
import { christmasCountdownText } from "../styles/seasons.ts";
import { serverHueColor } from "../styles/server-hue.ts";
import { useUiZoomKeys } from "../styles/ui-scale.ts";

const SERVERS = [
  { name: "Sala dos Gatos", hue: 24 },
  { name: "Clube do Jogo", hue: 150 },
  { name: "Noite de Filme", hue: 265 },
];

const PEOPLE: { name: string; status: PresenceStatus | null; image?: string }[] = [
  { name: "Ana Beatriz Souza", status: "online" },
  { name: "Caio", status: "dnd" },
  { name: "Duda Lima", status: "offline" },
  { name: "Enzo Gabriel", status: null },
  { name: "Fernanda Rocha", status: "online" },
];

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3" data-gallery={title}>
      <h2 className="text-[11px] font-semibold tracking-[0.12em] text-text-3 uppercase">{title}</h2>
      {children}
    </section>
  );
}

function Rail() {
  return (
    <nav className="m2-rail flex w-[68px] shrink-0 flex-col items-center gap-2 py-3">
      <button
        type="button"
        className="m2-rail-btn m2-press is-home is-active grid size-11 place-items-center"
        title="Início"
      >
        <Headphones size={20} />
      </button>
      <div className="m2-rail-pip h-0.5 w-6 rounded-full opacity-30" />
      {SERVERS.map((server, i) => (
        <button
          key={server.name}
          type="button"
          title={server.name}
          className={`m2-rail-btn m2-press is-server grid size-11 place-items-center text-[13px] font-semibold ${
            i === 0 ? "is-active" : ""
          }`}
          style={{ "--hue": server.hue, "--hue-color": serverHueColor(server.hue) } as CSSProperties}
        >
          {server.name
            .split(" ")
            .slice(0, 2)
            .map((w) => w[0])
            .join("")}
        </button>
      ))}
      <button
        type="button"
        className="m2-rail-btn m2-press is-add grid size-11 place-items-center"
        title="Criar servidor"
      >
        <Plus size={20} />
      </button>
    </nav>
  );
}

function SidePanel() {
  const rows = ["geral", "memes", "jogatina", "fotos-do-gato"];
  return (
    <div className="m2-panel m2-side flex w-[272px] flex-col gap-1 overflow-hidden">
      <div className="m2-side-head flex h-10 items-center text-[14px] font-semibold">Sala dos Gatos</div>
      {rows.map((row, i) => (
        <div
          key={row}
          className={`m2-row mx-2 flex h-8 items-center gap-2 px-3 text-[13.5px] ${
            i === 0 ? "is-active text-text-1" : "text-text-2"
          }`}
        >
          <Hash size={15} /> {row}
        </div>
      ))}
      <div className="m2-row mx-2 flex h-8 items-center gap-2 px-3 text-[13.5px] text-text-2">
        <Volume2 size={15} /> Sala de voz
      </div>
    </div>
  );
}

function Dock() {
  usePulseClock();
  return (
    <div className="m2-dock flex flex-col gap-2 p-2">
      <div className="m2-voice-panel flex items-center gap-2 rounded-xl p-2">
        <span className="m2-vp-ring grid size-8 place-items-center rounded-full">
          <Volume2 size={15} />
        </span>
        <span className="flex min-w-0 flex-col">
          <span className="m2-voice-state text-[12px] font-semibold">Voz conectada</span>
          <span className="truncate text-[11px] text-text-3">Sala de voz · Sala dos Gatos</span>
        </span>
        <span className="ml-auto flex gap-1">
          <button
            type="button"
            className="m2-vp-btn m2-press is-on grid size-8 place-items-center"
            title="Câmera"
          >
            <Video size={15} />
          </button>
          <button
            type="button"
            className="m2-vp-btn m2-press grid size-8 place-items-center"
            title="Transmitir"
          >
            <MonitorUp size={15} />
          </button>
        </span>
      </div>
      <div className="m2-user-strip flex items-center gap-2 rounded-xl p-2">
        <Avatar name="Ana Beatriz Souza" size={32} status="online" />
        <span className="flex flex-col">
          <span className="text-[13px] font-semibold">Ana Beatriz</span>
          <span className="text-[11px] text-text-3">Online</span>
        </span>
      </div>
    </div>
  );
}

function Stage({ video, onToggle }: { video: boolean; onToggle: () => void }) {
  return (
    <div className="flex flex-col gap-3">
      <div className="grid grid-cols-2 gap-3">
        <div className="m2-tile grid aspect-video place-items-center">
          <Avatar name="Caio" size={64} status="dnd" />
        </div>
        <div
          className={`m2-tile grid aspect-video place-items-center ${video ? "is-video" : ""}`}
          data-testid="video-tile"
        >
          {video ? (
            <span className="text-[12px] text-white/70">vídeo</span>
          ) : (
            <Avatar name="Duda Lima" size={64} />
          )}
        </div>
      </div>
      <div className="m2-glass m2-rise flex items-center gap-2 self-center rounded-full p-2">
        <button
          type="button"
          className="m2-stage-btn m2-press is-off grid place-items-center"
          title="Microfone"
        >
          <Mic size={20} />
        </button>
        <button type="button" className="m2-stage-btn m2-press grid place-items-center" title="Fone">
          <Headphones size={20} />
        </button>
        <div className="m2-stage-sep" />
        <button
          type="button"
          className={`m2-stage-btn m2-press grid place-items-center ${video ? "is-on" : ""}`}
          title="Mostrar vídeo"
          data-testid="toggle-video"
          onClick={onToggle}
        >
          <Video size={20} />
        </button>
        <button type="button" className="m2-stage-btn m2-press is-leave grid place-items-center" title="Sair">
          <PhoneOff size={20} />
        </button>
      </div>
    </div>
  );
}

function Sheets() {
  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-3">
      <div className="m2-sheet rounded-2xl p-5" data-testid="sheet">
        <p className="text-[15px] font-semibold">Tem certeza?</p>
        <p className="mt-1 text-[13px] text-text-2">Um cartão de diálogo sobre a aurora.</p>
        <div className="mt-4 flex justify-end gap-2">
          <button type="button" className="m2-press rounded-full bg-surface-2 px-4 py-1.5 text-[13px]">
            Cancelar
          </button>
          <button
            type="button"
            className="m2-press m2-primary rounded-full bg-accent px-4 py-1.5 text-[13px] font-semibold text-bg"
            onClick={() => void confirmDialog({ message: "O diálogo de verdade, com a sua entrada." })}
          >
            Confirmar
          </button>
        </div>
      </div>
      <div className="m2-pop rounded-xl p-1" role="menu">
        {["Marcar como lido", "Silenciar canal", "Copiar link"].map((item) => (
          <div key={item} className="rounded-lg px-3 py-2 text-[13px] hover:bg-surface-2">
            {item}
          </div>
        ))}
        <div className="m2-danger-hover rounded-lg px-3 py-2 text-[13px] text-[var(--color-danger-soft)]">
          Sair do servidor
        </div>
      </div>
      <div className="m2-pop m2-solid rounded-xl p-4 text-[13px]">Popover sólido</div>
    </div>
  );
}

function Composer() {
  return (
    <div className="m2-composer flex items-center gap-2 px-3 py-2">
      <input
        className="min-w-0 flex-1 bg-transparent text-[14px] outline-none"
        placeholder="Conversar em #geral"
      />
      <button type="button" className="m2-send m2-press is-ready grid place-items-center" title="Enviar">
        <Send size={15} />
      </button>
    </div>
  );
}

function IconRow() {
  const handle = useRef<AnimatedIconHandle>(null);
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap gap-3">
        {Object.entries(ANIMATED_ICONS).map(([name, Icon]) => (
          <div
            key={name}
            className="flex w-[92px] flex-col items-center gap-1 rounded-xl bg-surface-2 p-2"
            title={name}
          >
            <Icon size={28} className="text-text-1" />
            <span className="text-[10px] text-text-3">{name.replace("Icon", "")}</span>
          </div>
        ))}
      </div>
      <div
        className="flex w-fit items-center gap-2 rounded-full bg-surface-2 px-3 py-1.5 text-[13px] text-text-2"
        data-testid="controlled-row"
        onMouseEnter={() => handle.current?.startAnimation()}
        onMouseLeave={() => handle.current?.stopAnimation()}
      >
        <SearchIcon ref={handle} size={17} /> Linha que anima o ícone
      </div>
    </div>
  );
}

export function Gallery({ bare }: { bare: boolean }) {
  useUiZoomKeys();
  const [video, setVideo] = useState(false);
  const countdown = christmasCountdownText();
  return (
    <>
      {!bare && <Backdrop />}
      <div className="mv-shell flex h-screen flex-col overflow-hidden bg-bg text-text-1 select-none">
        <header className="m2-titlebar flex h-9 shrink-0 items-center gap-2 pl-4" data-testid="titlebar">
          <span className="m2-vdot" />
          <span className="m2-brand">Murvela</span>
          <span className="m2-crumb ml-3 truncate text-[12px]">
            <strong>Sala dos Gatos</strong> › #geral
          </span>
          {countdown && <span className="ml-3 text-[12px] text-text-2">{countdown}</span>}
          <span className="ml-auto flex h-full">
            {["–", "□", "✕"].map((glyph) => (
              <button
                key={glyph}
                type="button"
                className="m2-winbtn m2-press h-full text-text-2 hover:bg-surface-2"
              >
                {glyph}
              </button>
            ))}
          </span>
        </header>
        <SeasonDecor />
        <div className="m2-body flex min-h-0 flex-1">
          <div className="m2-nav flex shrink-0 flex-col">
            <div className="m2-nav-cols flex min-h-0 flex-1">
              <Rail />
              <SidePanel />
            </div>
            <Dock />
          </div>
          <main
            className="m2-main relative flex min-w-0 flex-1 flex-col gap-8 overflow-y-auto p-6"
            data-testid="main"
          >
            <Section title="Painéis e folhas">
              <Sheets />
              <Composer />
            </Section>
            <Section title="Palco">
              <Stage video={video} onToggle={() => setVideo((v) => !v)} />
            </Section>
            <Section title="Estilos">
              <StyleCards withSeason />
              <div className="grid w-[420px] grid-cols-4 gap-2">
                {[["aurora"], ["nevoa"], ["xmas", "xmas-aurora"], ["xmas", "xmas-nevoa"]].map((looks) => (
                  <StyleMiniature key={looks.join("-")} looks={looks} />
                ))}
              </div>
            </Section>
            <Section title="Avatares">
              <div className="flex flex-wrap items-end gap-4">
                {PEOPLE.map((person, i) => (
                  <Avatar
                    key={person.name}
                    name={person.name}
                    status={person.status}
                    size={[24, 32, 40, 64, 80][i]}
                  />
                ))}
              </div>
            </Section>
            <Section title="Ícones">
              <IconRow />
            </Section>
          </main>
        </div>
      </div>
      {!bare && <SeasonArrivalPopup />}
      <DialogHost />
    </>
  );
}
